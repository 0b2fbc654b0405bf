/*
 * Launches another program of the suite with the session's connection and sign-in data on its
 * command line. LineaParametrosMenu builds that line from the shared database object and the
 * session record. MenuExes trims the caller's parameter, resolves the program path, starts the
 * program detached and reports its process id. The steps of MenuExes run in order under
 * platform::runTrapped, so a failure goes to GestionErrores labelled "MenuExes".
 */
#include "menu_exes.h"

#include "gestion_errores.h"

#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QDir>
#include <QProcess>

namespace services {

QString LineaParametrosMenu(const QString& Parametro) {
    const data::DB_Dll& db = data::gDB();
    const data::TDatosSesion& sesion = data::DatosSesion();
    // The line starts with " ; ", whose leading blank MenuExes drops; a Parametro of "25" appears
    // as "; @ParametroAdicional=25;".
    return QStringLiteral(" ; @server=") + db.gServidor + QStringLiteral("; @dbname=") + db.gDBName +
           QStringLiteral("; @usuario=") + sesion.UsuarioLogeado + QStringLiteral("; @Password=") +
           sesion.ClaveUsuario + QStringLiteral("; @ParametroAdicional=") + Parametro +
           QStringLiteral("; quir@ ; @UsuarioLogeado = ") + sesion.UsuarioLogeado +
           QStringLiteral("; @Caja=") + sesion.Caja + QStringLiteral(";");
}

void MenuExes(const QString& Programa, QString& Parametro, std::int32_t& IdProceso) {
    // Used only to end the application folder with a separator.
    const commonlib::Utilidades u;
    QString linea;
    QString programa;
    platform::runTrapped(
        std::vector<platform::FinalStep>{
            [&] {
                // For "CLIENTES 25" the parameter becomes "25"; the caller's variable is changed
                // as well.
                const qsizetype blanco = Parametro.indexOf(u' ');
                if (blanco >= 0)
                    Parametro = Parametro.mid(blanco + 1);
                return true;
            },
            [&] {
                linea = LineaParametrosMenu(Parametro);
                return true;
            },
            [&] {
                // The menu stores a program as a six-character prefix and a path, or as a file name
                // of the application folder. Both folder separators mark a path.
                if (Programa.contains(u'\\') || Programa.contains(u'/'))
                    programa = Programa.mid(6);
                else if (platform::containsNoCase(Programa, QStringLiteral("SHELL")))
                    programa = u.CarpetaConBarra(platform::applicationFolder()) + Programa.mid(6);
                else
                    programa = u.CarpetaConBarra(platform::applicationFolder()) + Programa;
                return true;
            },
            [&] {
                // The started program reads the line (without the blank that separates it from the
                // program's path) as its launch text.
                qint64 pid = 0;
                // The whole line goes as one argument; startDetached returns at once and fills
                // pid, and a start that fails raises FileNotFound.
                if (!QProcess::startDetached(QDir::fromNativeSeparators(programa), {linea.mid(1)}, QString(),
                                             &pid))
                    throw platform::RuntimeError(platform::errors::FileNotFound,
                                                 QStringLiteral("File not found"),
                                                 QStringLiteral("MenuExes"));
                // Narrowed to 32 bits to fit the caller's IdProceso.
                IdProceso = static_cast<std::int32_t>(pid);
                return true;
            },
            [&] {
                // IdProceso still 0 means no process id was stored, so the operator is told the
                // option is not available.
                if (IdProceso == 0)
                    platform::MsgBox(QStringLiteral("Opcion no Implementada!") + u'\r' +
                                         QStringLiteral("Comuniquese con su proveedor de sistemas"),
                                     platform::Buttons::OK, platform::Icon::Critical,
                                     QStringLiteral("Atención"));
                return true;
            },
        },
        TrampaGestionErrores(QStringLiteral("MenuExes")));
}

} // namespace services
