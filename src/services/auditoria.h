#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace services {

// The Id of this run's Control_Acceso row: set by RegistrarIngreso, read by RegistrarEgreso; 0
// until set.
std::int32_t& IdSesion();

// Records the start of this run in Control_Acceso (workstation, user, program, menu task and
// start time) and keeps the Id the database gave the row in IdSesion. Formulario empty: the
// executable name. Never raises.
void RegistrarIngreso(const QString& Formulario);

// Closes this run's Control_Acceso row with the exit time. A failure is shown once.
void RegistrarEgreso();

// Records one action on a business document in V_MV_CPTEACCIONES: "A" creation (Alta), "M"
// change (Modificacion), "B" deletion, "ER" a failed attempt (EsError). An empty IdComplemento
// becomes "0" (the caller's variable too). Never raises.
void RegistrarAccion(const QString& TC, const QString& IdComprobante, QString& IdComplemento, bool Alta,
                     bool Modificacion, const QString& NoUsado, const QString& Accion, const QString& Cuenta,
                     bool EsError);

// The database server's date and time; without it, the "FECHAOPERHASTA" date when UTILIZARFECHADIA
// is on, else the workstation's clock. Never raises.
QDateTime FechaServidor();

} // namespace services
