#pragma once

#include <QString>

#include <cstdint>

namespace services {

// The parameter line handed to another program of the suite so that it signs in without asking:
// server, database, user, password, the extra parameter, the signed-in user and the cash
// register, each key followed by ";". Values are written unchanged.
QString LineaParametrosMenu(const QString& Parametro);

// Starts another program of the suite with the parameter line, without waiting for it, and puts
// its process id into IdProceso. A Parametro holding a blank becomes the text after its first
// blank (the caller's variable too). Programa holding a folder separator is a path after a
// six-character prefix; holding "SHELL" it is a file of the application folder after that prefix;
// otherwise a file of the application folder. Nothing started: "Opcion no Implementada!".
// Failures go to GestionErrores with the label "MenuExes".
void MenuExes(const QString& Programa, QString& Parametro, std::int32_t& IdProceso);

} // namespace services
