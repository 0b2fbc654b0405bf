#pragma once

#include <QString>

#include <optional>

namespace startup {

// Start-up and sign-in: turns the launch text into an open connection and a signed-in user, or
// ends the program.

// The value of one key of the launch text: the text after the key up to the next ";", taken
// apart at its "=" and trimmed. std::nullopt when the key is absent, or when no ";" follows it
// (then `sinPuntoYComa` is set) — except "@ParametroAdicional", whose value is then taken from
// the 19 characters after the key.
std::optional<QString> LeerClaveInicio(const QString& texto, const QString& clave,
                                       bool* sinPuntoYComa = nullptr);

// The launch keys, read in their order.
struct ParametrosInicio {
    QString ParametroAdicional;
    QString Server;
    QString DbName;
    QString Usuario;
    std::optional<QString> UsuarioLogeado;
    std::optional<QString> Password;
    std::optional<QString> Caja;
    bool sinPuntoYComa = false; // some key was not closed by ";"
};
ParametrosInicio LeerParametrosInicio(const QString& texto);

// "tcp/SRV01:1433" gives "SRV01": the text after the first "/", before the first ":".
QString NormalizarServidor(const QString& Servidor);

// True when the user may sign in with that password; stores the user in UsuarioLogeado when the
// user is known. Raises the data-access failure when the statement cannot run.
bool ValidarUsuario(const QString& Usuario, const QString& Clave);

// Opens the statistics database and sets the command time-out of the sign-in record. Never raises.
void ConectarEstadisticas();

// The whole start-up. An empty TextoInicio means the process's command line. Either returns with
// the main connection open and a signed-in user, or ends the program.
void IniciarSesion(const QString& TextoInicio, QString& CadenaConexion, long UbicacionCursor);

// The program's help file, set by start-up.
QString& ArchivoAyuda();
// The query-mask file start-up prepared (application folder + "consultas.dvn").
QString& RutaMascaraConsultas();

} // namespace startup
