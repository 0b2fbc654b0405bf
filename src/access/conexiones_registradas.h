#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace acceso {

// The workstation's registered connections: "BASES.TXT" in the application folder, one record per
// line (name, database, user, enciphered password, server), fields joined by commas.

// The full path of the registered-connection file.
QString ArchivoConexiones();

// One record of the file.
struct ConexionRegistrada {
    QString Nombre;
    QString Base;
    QString Usuario;
    QString Clave; // as stored: enciphered
    QString Servidor;
};

// Every record of the file, in order; empty when the file is missing. Read failures raise the
// run-time error.
std::vector<ConexionRegistrada> LeerConexiones(const QString& archivo);

// The file keeps the suite's code page, Windows-1252: the letters of the given texts it cannot
// hold, each once (empty when it holds them all), and the operator's message that names them.
QString LetrasNoAdmitidas(const QStringList& textos);
QString AvisoLetrasNoAdmitidas(const QString& letras);

// Appends one record; Clave is given in plain text and enciphered here. A record with letters the
// file cannot hold is refused (run-time error 5, AvisoLetrasNoAdmitidas) and nothing is written:
// stored as "?", the connection could not be used again. A file that does not end
// with a line break gets a single carriage return before the new record.
void AgregarConexion(const QString& Nombre, const QString& Base, const QString& Usuario, const QString& Clave,
                     const QString& Servidor);

// The file AgregarConexion appends to (computed on first use; tests point it elsewhere).
QString& RutaConexiones();

} // namespace acceso
