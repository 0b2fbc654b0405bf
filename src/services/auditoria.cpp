/*
 * Records this program's runs and actions in audit tables. RegistrarIngreso inserts a
 * Control_Acceso row at start-up and keeps its Id in the IdSesion static; RegistrarEgreso later
 * stamps the exit time on the row with that Id, so the ingreso call has to come first.
 * RegistrarAccion fills the shared field list and inserts one row into V_MV_CPTEACCIONES.
 * FechaServidor reads the server clock and falls back to a configured date or the workstation
 * clock. Most work runs as lists of steps given to platform::runIgnoringErrors, and only
 * RegistrarEgreso sends a failure to the error dialog.
 */
#include "auditoria.h"

#include "configuracion.h"
#include "gestion_errores.h"
#include "script_transaccion.h"
#include "sentencias.h"
#include "servicios.h"

#include "commonlib/equipo.h"
#include "commonlib/utilidades.h"
#include "data/db_dll.h"
#include "data/global_state.h"
#include "platform/clock.h"
#include "platform/error_styles.h"
#include "platform/operator_dialogs.h"
#include "platform/process.h"
#include "platform/text_rules.h"

#include <QStringList>

#include <optional>

namespace services {

using platform::equalsNoCase;
using platform::trimBlanks;
using platform::Value;

namespace {

// The suite's main menu, which records no run of its own.
const QString MenuPrincipal = QStringLiteral("QM731XA");

// How the suite's programs are recorded: variants under a common name, programs that skip the
// task lookup, and one that records nothing. Only this program is built from this code base and
// it is recorded under its own name, so the table is empty.
struct ProgramaRegistrado {
    // Compared without letter case against the program name, which is Formulario or, when that is
    // empty, the executable name.
    QString programa;
    QString registradoComo; // empty: its own name
    // True skips the TA_TAREAS lookup, so the task stays empty.
    bool sinTarea = false;
    // True makes RegistrarIngreso return before it reads or writes anything in the database.
    bool sinRegistro = false;
};
// RegistrarIngreso takes the first matching entry and stops. With the table empty, every program
// keeps its own name, gets the task lookup and writes a row.
const std::vector<ProgramaRegistrado>& programasRegistrados() {
    static const std::vector<ProgramaRegistrado> tabla;
    return tabla;
}

// The text written to Ingreso and EGRESO: the workstation clock in the configured date format, a
// space, then the time format. RegistrarIngreso computes it once and uses that same text in the
// insert and in the query that finds the row again, because a second call could give a different
// second.
QString ahoraIngreso() {
    return FormatearFecha(platform::now(), FormatoFecha() + u' ' + FormatoHora());
}

// The identity the database gave the last insert on this connection; std::nullopt where the
// database has no such read-back or the question fails. Asked without any dialog.
std::optional<std::int32_t> identidadInsertada(data::DB_Dll& db) {
    // The statement is chosen from the provider name and the connection string. Any connection
    // that is not SQLite and has no "ORACLE" in its string is asked for @@IDENTITY.
    QString sentencia;
    if (equalsNoCase(db.gCnn.Provider(), QStringLiteral("SQLite")))
        sentencia = QStringLiteral("SELECT last_insert_rowid() AS Id");
    else if (!platform::containsNoCase(db.gCnn.ConnectionString(), QStringLiteral("ORACLE")))
        sentencia = QStringLiteral("SELECT @@IDENTITY AS Id");
    else
        return std::nullopt;
    // Stays empty when the open fails, when no row comes back or when the value is null.
    std::optional<std::int32_t> id;
    ado::Recordset rs;
    platform::runIgnoringErrors({[&] {
        rs.Open(sentencia, db.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        if (!rs.BOF() && !rs.EOF_()) {
            const Value valor = rs.Fields(QStringLiteral("Id")).Value();
            if (!valor.isNull())
                id = valor.toLong();
        }
    }});
    // The recordset is closed and the connection's error list is cleared after every attempt, so a
    // failed question leaves no error entries behind.
    rs.closeQuietly();
    db.gCnn.Errors().Clear();
    return id;
}

// The count a "SELECT COUNT(*) AS N ..." gives; -1 when it fails. Asked without any dialog.
long contarFilas(data::DB_Dll& db, const QString& sentencia) {
    // -1 keeps a failure apart from a real count of 0. An empty result also leaves -1.
    long n = -1;
    ado::Recordset rs;
    platform::runIgnoringErrors({[&] {
        rs.Open(sentencia, db.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        if (!rs.BOF() && !rs.EOF_())
            n = rs.Fields(QStringLiteral("N")).Value().toLong();
    }});
    rs.closeQuietly();
    db.gCnn.Errors().Clear();
    return n;
}

} // namespace

// A function-local static, so the Id lasts for the whole run and is 0 until RegistrarIngreso sets
// it.
std::int32_t& IdSesion() {
    static std::int32_t id = 0;
    return id;
}

void RegistrarIngreso(const QString& Formulario) {
    data::DB_Dll& db = data::gDB();
    data::TDatosSesion& sesion = data::DatosSesion();
    const commonlib::Utilidades utilidades;
    const QString ejecutable = platform::executableName();
    QString programa;
    QString tarea;
    bool sinTarea = false;
    bool sinRegistro = false;
    bool esMenu = false;
    ado::Recordset rs;
    QString sql;
    QStringList sentencias;
    QString maquina, usuario, formulario, tareaRegistrada, ingreso, nombreUsuario;
    std::int32_t idPrevio = 0;
    // Starts as failed. The Id lookup further down runs only if GActualizarDatoScript reports
    // success through this flag.
    bool fallo = true;

    // First phase: the program name, the signed-in user (the database user when none is set yet)
    // and the registration rules that apply to that name.
    platform::runIgnoringErrors({
        [&] { programa = Formulario.isEmpty() ? ejecutable : Formulario; },
        [&] {
            if (sesion.UsuarioLogeado.isEmpty())
                sesion.UsuarioLogeado = db.gUsuario;
        },
        [&] {
            for (const ProgramaRegistrado& p : programasRegistrados()) {
                if (!equalsNoCase(p.programa, programa))
                    continue;
                if (!p.registradoComo.isEmpty())
                    programa = p.registradoComo;
                sinTarea = p.sinTarea;
                sinRegistro = p.sinRegistro;
                break;
            }
        },
    });
    if (sinRegistro)
        return;

    platform::runIgnoringErrors({
        [&] {
            if (sinTarea)
                return;
            // Looks for a menu entry, among the tasks assigned to the user, whose Proceso contains
            // the program name. Only the first row's Nombre is used.
            sql =
                QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
                QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = "
                               "TA_MENU.Clave ") +
                QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") + platform::quoted(sesion.UsuarioLogeado) +
                QStringLiteral(") AND (TA_MENU.Proceso LIKE ") + platform::quoted(u'%' + programa + u'%') +
                u')';
            db.AbrirRecordset(sql, rs, &db.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        },
        [&] {
            if (sinTarea)
                return;
            // Fallbacks when no task row is found: the main menu gets "Menu Principal"; the
            // executable name is used when the database user equals the database name or one fixed
            // account; otherwise the task stays empty.
            if (!rs.BOF() && !rs.EOF_()) {
                tarea = utilidades.ValorNoNulo(rs.Fields(QStringLiteral("Nombre")).Value()).toText();
            } else if (equalsNoCase(ejecutable, MenuPrincipal)) {
                tarea = QStringLiteral("Menu Principal");
            } else if (equalsNoCase(db.gUsuario, db.gDBName) ||
                       equalsNoCase(db.gUsuario, QStringLiteral("ZEDJIANKXE OKPIYEI WD"))) {
                tarea = ejecutable;
            }
        },
        [&] { db.CierraRecordset(rs); },
        [&] { esMenu = equalsNoCase(ejecutable, MenuPrincipal); },
    });
    rs.closeQuietly();
    if (esMenu)
        return;

    // The key of this run: the identity the database gave this run's insert, read back on the same
    // connection right after it (last_insert_rowid() on SQLite, @@IDENTITY on SQL Server), and
    // taken only when that row carries what this run wrote. Where the database has no such
    // read-back (Oracle), the first row after the largest Id seen before the insert that carries
    // this run's workstation, user, program and start time and is still open.
    platform::runIgnoringErrors({
        [&] {
            // The largest Id before the insert. The fallback search looks only above it, so older
            // rows with the same data are passed over. An empty table leaves it at 0.
            QString previo = QStringLiteral("SELECT MAX(Id) AS Id FROM Control_Acceso");
            db.AbrirRecordset(previo, rs, &db.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
            if (!rs.BOF() && !rs.EOF_())
                idPrevio = utilidades.ValorNoNulo(rs.Fields(QStringLiteral("Id")).Value()).toLong();
        },
        [&] { rs.closeQuietly(); },
        [&] {
            // Trimmed and upper-cased once and kept in variables, so the same text goes into the
            // insert and into the queries that find the row.
            maquina = trimBlanks(commonlib::Equipo().NombreEquipo()).toUpper();
            usuario = trimBlanks(sesion.UsuarioLogeado).toUpper();
            formulario = trimBlanks(programa).toUpper();
            tareaRegistrada = trimBlanks(tarea).toUpper();
            ingreso = ahoraIngreso();
            nombreUsuario = sesion.UsuarioLogeado;
            // The field list drops apostrophes from each value (the variables too).
            AgregarCampoValor(QStringLiteral("Maquina"), maquina, QStringLiteral("'"), true);
            AgregarCampoValor(QStringLiteral("Usuario"), usuario, QStringLiteral("'"), false);
            AgregarCampoValor(QStringLiteral("Formulario"), formulario, QStringLiteral("'"), false);
            AgregarCampoValor(QStringLiteral("Tarea"), tareaRegistrada, QStringLiteral("'"), false);
            AgregarCampoValor(QStringLiteral("Ingreso"), ingreso, QStringLiteral("'"), false);
            AgregarCampoValor(QStringLiteral("NombreUsuario"), nombreUsuario, QStringLiteral("'"), false);
            QString where;
            ArmarSentencia(CamposValores(), sentencias, QStringLiteral("Control_Acceso"), false, where,
                           false);
        },
        [&] {
            std::int32_t numero = 0;
            QString script, mensaje;
            GActualizarDatoScript(sentencias, fallo, numero, false, false, script, mensaje, true);
        },
        [&] {
            if (fallo)
                return;
            // These conditions match only a row that is still open and carries exactly this run's
            // workstation, user, program and start time.
            const QString datosPropios = QStringLiteral(" AND Maquina = ") + platform::quoted(maquina) +
                                         QStringLiteral(" AND Usuario = ") + platform::quoted(usuario) +
                                         QStringLiteral(" AND Formulario = ") + platform::quoted(formulario) +
                                         QStringLiteral(" AND Ingreso = ") + platform::quoted(ingreso) +
                                         QStringLiteral(" AND EGRESO IS NULL");
            // The read-back Id is taken only when it is positive and exactly one open row with
            // that Id carries this run's data. For example, an identity that came from an insert
            // into another table fails the count, and the MIN search below is used instead.
            if (const auto id = identidadInsertada(db)) {
                if (*id > 0 &&
                    contarFilas(db, QStringLiteral("SELECT COUNT(*) AS N FROM Control_Acceso WHERE Id = ") +
                                        QString::number(*id) + datosPropios) == 1) {
                    IdSesion() = *id;
                    return;
                }
            }
            // Fallback: the smallest Id above idPrevio that carries this run's data. A row another
            // workstation inserted in the meantime is left out because its Maquina differs.
            QString propio = QStringLiteral("SELECT MIN(Id) AS Id FROM Control_Acceso WHERE Id > ") +
                             QString::number(idPrevio) + datosPropios;
            db.AbrirRecordset(propio, rs, &db.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
            if (!rs.BOF() && !rs.EOF_())
                IdSesion() = utilidades.ValorNoNulo(rs.Fields(QStringLiteral("Id")).Value()).toLong();
        },
        [&] { rs.closeQuietly(); },
    });
}

void RegistrarEgreso() {
    data::DB_Dll& db = data::gDB();
    // A failure goes to the suite's error dialog: Reintentar runs the update again (another
    // workstation's lock may have cleared), any other answer gives up and the shutdown goes on.
    platform::runTrapped(std::vector<platform::Step>{[&] {
                             // The EGRESO IS NULL condition means a repeated call leaves a row
                             // that is already closed untouched.
                             QString sql = QStringLiteral("UPDATE CONTROL_ACCESO ") +
                                           QStringLiteral(" SET EGRESO = '") + ahoraIngreso() + u'\'' +
                                           QStringLiteral(" WHERE EGRESO IS NULL AND ") +
                                           QStringLiteral(" ID = ") + QString::number(IdSesion());
                             // Cleared before the update so only this update's errors are seen,
                             // and cleared again on failure before the error is thrown to the
                             // trap.
                             db.gCnn.Errors().Clear();
                             if (auto fallo = db.EjecutaConsultaSQL(sql)) {
                                 db.gCnn.Errors().Clear();
                                 throw std::move(*fallo);
                             }
                         }},
                         [](const platform::RuntimeError& error) -> int {
                             const int respuesta =
                                 GestionErrores(error, std::nullopt, QStringLiteral("RegistrarEgreso"));
                             return respuesta == platform::AnswerRetry ? respuesta : platform::AnswerAbort;
                         });
}

void RegistrarAccion(const QString& TC, const QString& IdComprobante, QString& IdComplemento, bool Alta,
                     bool Modificacion, const QString& NoUsado, const QString& Accion, const QString& Cuenta,
                     bool EsError) {
    static_cast<void>(NoUsado);
    const commonlib::Utilidades u;
    // The shared list that ArmarInsert reads. It is reset here to exactly 11 entries, so whatever
    // an earlier caller left in it is dropped.
    std::vector<TCampoValor>& campos = CamposValores();
    QString sentencia;
    platform::runIgnoringErrors({
        [&] {
            if (IdComplemento.isEmpty())
                IdComplemento = QStringLiteral("0");
        },
        [&] {
            campos.assign(11, TCampoValor{});
            campos[0] = {QStringLiteral("TC"), platform::quoted(u.AjustarDerecha(trimBlanks(TC), 4))};
            campos[1] = {QStringLiteral("IdComprobante"), platform::quoted(IdComprobante)};
            // Written unquoted, as a number, which is why an empty value becomes "0" first.
            campos[2] = {QStringLiteral("IdComplemento"), IdComplemento};
            // Alta wins over Modificacion, and neither flag means a deletion. EsError then
            // overrides all three.
            QString tipo = Alta           ? QStringLiteral("'A'")
                           : Modificacion ? QStringLiteral("'M'")
                                          : QStringLiteral("'B'");
            if (EsError)
                tipo = QStringLiteral("'ER'");
            campos[3] = {QStringLiteral("Tipo_accion"), tipo};
            // The timestamp comes from FechaServidor, with all of its fallbacks.
            campos[4] = {QStringLiteral("FECHAHORA"),
                         platform::quoted(Value::fromDate(FechaServidor()).toText())};
            campos[5] = {QStringLiteral("Usuario"), platform::quoted(data::DatosSesion().UsuarioLogeado)};
            campos[6] = {QStringLiteral("PC"), platform::quoted(commonlib::Equipo().NombreEquipo())};
            // Accion is cut to 255 characters, trimmed, and stored in SYSTEMUSER.
            campos[7] = {QStringLiteral("SYSTEMUSER"),
                         platform::quoted(trimBlanks(u.LimitarTexto(Accion, 255)))};
            // The executable name, a space and the session's ParametroAdicional, cut to 255
            // characters as a whole.
            campos[8] = {QStringLiteral("Proceso"),
                         platform::quoted(u.LimitarTexto(trimBlanks(platform::executableName()) + u' ' +
                                                             data::DatosSesion().ParametroAdicional,
                                                         255))};
            campos[9] = {QStringLiteral("ProcesoLote"), QStringLiteral("''")};
            // Cuenta is trimmed, cut to 15 characters, then trimmed again, so blanks exposed by
            // the cut are removed too.
            campos[10] = {QStringLiteral("Cuenta"),
                          platform::quoted(trimBlanks(u.LimitarTexto(trimBlanks(Cuenta), 15)))};
        },
        [&] {
            sentencia = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
            ArmarInsert(sentencia, campos, true);
        },
        [&] { data::gDB().EjecutaConsultaSQL(sentencia); },
    });
}

QDateTime FechaServidor() {
    data::DB_Dll& db = data::gDB();
    ado::Recordset rs;
    // getDate() is the SQL Server clock. Where it fails, resultado stays empty and the fallbacks
    // below apply.
    QString sql = QStringLiteral("select  getDate() as fecha");
    std::optional<QDateTime> resultado;
    platform::runIgnoringErrors({
        [&] { db.AbrirRecordset(sql, rs, &db.gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly); },
        [&] {
            if (rs.BOF() || rs.EOF_())
                return;
            // Read to the second, as the text "dd/mm/yyyy hh:mm:ss" carries it.
            const QDateTime leida = rs.Fields(QStringLiteral("FECHA")).Value().toDate();
            const QTime hora = leida.time();
            // Milliseconds are dropped; for example, 10:15:30.750 becomes 10:15:30.
            resultado = QDateTime(leida.date(), QTime(hora.hour(), hora.minute(), hora.second()));
        },
    });
    // Used only when the server gave no date, and only when UTILIZARFECHADIA is on.
    if (!resultado) {
        platform::runIgnoringErrors({[&] {
            if (!data::ConfiguracionGeneral().UTILIZARFECHADIA)
                return;
            const QString hasta = trimBlanks(Cfg(QStringLiteral("FECHAOPERHASTA")));
            // A date, not a number that would read as one.
            if (hasta.isEmpty() || platform::parseRegionalNumber(hasta))
                return;
            resultado = Value(hasta).toDate();
        }});
    }
    platform::runIgnoringErrors({[&] { db.CierraRecordset(rs); }});
    rs.closeQuietly();
    // The last resort is the workstation clock.
    return resultado.value_or(QDateTime::currentDateTime());
}

} // namespace services
