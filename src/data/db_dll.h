#pragma once

#include "ado/connection.h"
#include "ado/recordset.h"
#include "commonlib/dialogo_archivo.h"
#include "commonlib/utilidades.h"
#include "platform/runtime_error.h"
#include "platform/value.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace data {

// What the connection dialog shows and gives back when data access asks the operator for the
// connection parameters.
struct ParametrosConexion {
    QString TxtDbName;
    QString TxtServidor;
    QString TxtUserId;
    QString TxtUserPassword;
    int CboPlataformaDB = 0; // 0 SQL Server, 1 Oracle, 2 SQLite file, 3 PostgreSQL
};

// The connection dialog as data access sees it. The access dialog of the program implements it
// and is installed at start; until then no dialog can be shown and asking counts as cancelled.
class DialogoConexion {
public:
    virtual ~DialogoConexion() = default;
    // Shows the dialog filled with `datos`, modally. True when the operator accepted it; `datos`
    // then holds what the boxes contain.
    virtual bool Mostrar(ParametrosConexion& datos) = 0;
    // Hides the dialog if it is still shown.
    virtual void Ocultar() {}
};
void setDialogoConexion(DialogoConexion* dialogo);
DialogoConexion* dialogoConexion();

// The data-access class: one ADO connection to the suite's database, the parameters it was opened
// with, statement execution, SQL literals, lookups, schema helpers and synonyms, its own error
// treatment and the Oracle dialect.
class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // Public members, in the class's declaration order.
    QString gUsuarioClave;
    commonlib::DialogoArchivo CmdDlg;
    bool gOpenFlag = false;
    platform::Value gIgnoraPassWord;
    ado::Connection gCnn;
    ado::Recordset glrcs;
    platform::Value gCursorLocation;
    QString gProveedor;
    QString gDsn;
    QString gServidor;
    QString gDBName;
    QString gUsuario;
    bool gEsAdmin = false;
    QString gUserPassWord;
    QString gConnString;
    QString gExtended;
    QString gLogErr;
    bool ParametrosSQL = false;
    std::int16_t gDVTimeOut = 0;

    // Provider names.
    QString pJETOLEDB40() const { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    QString pJETOLEDB35() const { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    QString pSQLOLEDB() const { return QStringLiteral("SQLOLEDB"); }

    // Connections.
    void OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString, bool ValidaAdmin,
                         bool MuestraError);
    void ReintentaConectar();
    void OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD);
    // The server connection string built from the instance's parameters.
    QString ArmarCadenaConexion() const;

    // Statement execution and recordsets.
    // Runs a statement; its failure is not raised: the provider's records stay in gCnn.Errors,
    // and the failure itself is given back for callers that must tell it apart (a closed
    // connection, for one, leaves no provider record).
    std::optional<platform::RuntimeError> EjecutaConsultaSQL(QString& SentenciaSQL,
                                                             long* RecordsAffected = nullptr,
                                                             ado::Recordset* Lrcs = nullptr);
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                             ado::Recordset* Lrcs = nullptr);
    void AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs,
                        ado::Connection* Conexionactiva = nullptr, long CursorType = ado::adOpenForwardOnly,
                        long LockType = ado::adLockReadOnly, long Options = ado::adCmdUnspecified,
                        bool ConvOracle = true);
    void CierraRecordset(ado::Recordset& LrcsTemp);
    void QConsulta() {}
    void QGridConsulta() {}

    // SQL literals, type classifiers and name helpers.
    bool adodate(const platform::Value& Qtype) const;
    bool ADOText(const platform::Value& Qtype) const;
    bool ADONumeric(const platform::Value& Qtype) const;
    bool ADOCurrency(const platform::Value& Qtype) const;
    bool ADOBoolean(const platform::Value& Qtype) const;
    QString ADOComilla(const platform::Value& Qtype) const;
    platform::Value SQLValue(const platform::Value& Valor, const QString& Tipo) const;
    platform::Value SQLValue2(const platform::Value& Valor, const QString& Tipo) const;
    QString stSTF(QString& rsName, bool rnPart) const;
    QString AddBrackets(const QString& rObjName) const;
    QString StripConnect(const QString& rsTblName) const;
    QString StripBrackets(const QString& rsObjName) const;
    QString StripOwner(QString& rsTblName) const;
    QString StripFileName(const QString& rsFileName) const;

    // Lookups.
    bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                       ado::Recordset* Lrcs = nullptr, const platform::Value& Tipodato = {},
                       const QString& Condicion = {}, bool SoloLectura = true);
    // The same lookup, telling a row that is not there from a question the database never
    // answered: std::nullopt when the lookup failed and the operator stopped or skipped it.
    std::optional<bool> ExisteEnTablaRespondida(const QString& Tabla, const QString& ValorBuscado,
                                                const QString& Campo, ado::Recordset* Lrcs = nullptr,
                                                const platform::Value& Tipodato = {},
                                                const QString& Condicion = {}, bool SoloLectura = true);
    bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                         ado::Recordset* Lrcs = nullptr, const platform::Value& Tipodato = {},
                         const QString& Condicion = {}, bool SoloLectura = true);
    platform::Value DatosTabla(const QString& Tabla, const QString& ValorBuscado,
                               const QString& CampoDevuelto, const QString& Campo,
                               const platform::Value& Tipodato = {}, const QString& Condicion = {},
                               bool UsaTrim = true, bool IgnoraError = false);
    platform::Value BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo,
                                      const platform::Value& Tipo = {}, const QString& Condicion = {});
    // The numeric code to propose for a new row of QueTabla: the largest code plus one when that
    // is a number of at most Ancho digits that no row holds; otherwise the number after the
    // largest numeric code, or the smallest free number, that fits. Codes compare as the lookups
    // compare them (blanks ignored). std::nullopt when every number of Ancho digits is taken.
    // Errors reach the caller.
    std::optional<long long> BuscaCodigoLibre(const QString& QueTabla, const QString& QueCampo, int Ancho);
    platform::Value BuscaMaximo(const QString& QueTabla, const QString& QueCampo,
                                const std::optional<platform::Value>& Tipo = std::nullopt,
                                QString* Condicion = nullptr);
    platform::Value BuscaMinimo(const QString& QueTabla, const QString& QueCampo,
                                const std::optional<platform::Value>& Tipo = std::nullopt,
                                QString* Condicion = nullptr);

    // Schema helpers and synonyms.
    bool ExisteTablaDB(const QString& Tabla);
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                    bool PermiteNulos, const std::optional<platform::Value>& ValorDefault = std::nullopt);
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                  const std::optional<platform::Value>& ValorDefault = std::nullopt);
    QString SS_TSinonimos(const QString& Sentencia) const;

    // Database error treatment.
    std::int16_t TratamientoErrores(const platform::RuntimeError& CodErr,
                                    std::optional<int> Botones = std::nullopt,
                                    const platform::Value& Rutina = {});
    platform::Value ArchivoErrores() const { return platform::Value(gLogErr); }
    void setArchivoErrores(const platform::Value& archivo) { gLogErr = archivo.toText(); }

    // Oracle dialect and script runner.
    QString ORACLE_Dicc(const QString& Valor) const;
    void EjecutaScriptOracle(QString& script, long& RecordsAffected);
    QString DepuraSentenciaOracle(QString& sentencia) const;

    // The instance's own library object.
    const commonlib::Utilidades& utilidades() const { return utilidades_; }

private:
    bool PedirParametros();
    // Runs one statement (a script on Oracle) on gCnn; a lone truncation warning in `avisos` is
    // cleared afterwards.
    void Ejecutar(QString& sentencia, long* RecordsAffected, ado::Recordset* Lrcs, ado::Errors& avisos);
    // The failure of a lookup: a lost connection is recovered (the step runs again), anything else
    // is offered to the operator to abort, retry or ignore.
    int TratarFalloBusqueda(const platform::RuntimeError& error, int& contador, bool formaCorta);
    // Runs the connection-loss recovery; true when the failing step is to be run again.
    bool RecuperarConexion(int& contador, bool formaCorta);
    void MensajeConexionPerdida();

    commonlib::Utilidades utilidades_;
};

// The shared instances of the global module, each created on first use.
DB_Dll& gDB();
DB_Dll& gDBEstadisticas();
DB_Dll& gDBR();
// The separate instance the list query window reads through when its caller sets UsarUDBC; nothing
// in this program opens it.
DB_Dll& gDBConsulta();

} // namespace data
