// Schema helpers of DB_Dll (does a table or a column exist, add a column) and the synonym
// translation that sends restricted users to the "SS_" objects.
#include "db_dll.h"

#include "global_state.h"

#include "platform/error_styles.h"
#include "platform/process.h"
#include "platform/text_rules.h"

namespace data {

using platform::RuntimeError;
using platform::trimBlanks;
using platform::Value;

namespace {

// Every schema failure is reported under the routine name VerificaCampos.
int tratarEnVerificaCampos(DB_Dll& base, const RuntimeError& error) {
    return base.TratamientoErrores(error, std::nullopt, Value(QStringLiteral("VerificaCampos")));
}

// Walks a schema rowset until a row's column, trimmed, equals the name (letter case ignored).
bool listaNombre(ado::Recordset& filas, const QString& columna, const QString& nombre) {
    // A rowset that is at BOF right after opening has no rows.
    if (filas.BOF())
        return false;
    const QString buscado = trimBlanks(nombre);
    while (!filas.EOF_()) {
        // Both the stored name and the searched one are trimmed, and letter case is ignored.
        if (platform::equalsNoCase(trimBlanks(filas.Fields(columna).Value().toText()), buscado))
            return true;
        filas.MoveNext();
    }
    return false;
}

} // namespace

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    // This stays false when the schema cannot be read.
    bool existe = false;
    ado::Recordset tablas;
    platform::runTrapped(std::vector<platform::Step>{
                             [&] { tablas = gCnn.OpenSchema(ado::adSchemaTables); },
                             [&] { existe = listaNombre(tablas, QStringLiteral("TABLE_NAME"), Tabla); }},
                         [&](const RuntimeError& error) { return tratarEnVerificaCampos(*this, error); });
    return existe;
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    // The test reads gDB()'s provider; on Oracle every column counts as present, so VerCampoDB
    // never adds one there.
    if (platform::containsNoCase(gDB().gProveedor, QStringLiteral("ORACLE")))
        return true;
    bool existe = false;
    ado::Recordset columnas;
    platform::runTrapped(std::vector<platform::Step>{
                             [&] {
                                 // The restrictions are: catalog gDBName, any schema, the given
                                 // table, any column.
                                 columnas = gCnn.OpenSchema(ado::adSchemaColumns,
                                                            {Value(gDBName), Value(), Value(Tabla), Value()});
                             },
                             [&] { existe = listaNombre(columnas, QStringLiteral("COLUMN_NAME"), Campo); }},
                         [&](const RuntimeError& error) { return tratarEnVerificaCampos(*this, error); });
    return existe;
}

bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                        bool PermiteNulos, const std::optional<Value>& ValorDefault) {
    // A column is added only when the table exists, the column does not, and Agregar is set; the
    // result is true in every case.
    if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar)
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const std::optional<Value>& ValorDefault) {
    QString sentencia;
    platform::runTrapped(
        std::vector<platform::Step>{
            [&] {
                const QString nulos = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
                const QString defecto = ValorDefault
                                            ? QStringLiteral(" CONSTRAINT DF_") + trimBlanks(Tabla) + u'_' +
                                                  trimBlanks(Campo) + QStringLiteral(" DEFAULT (") +
                                                  ValorDefault->toText() + u')'
                                            : QString();
                // Example: table CLIENTES, column ZONA, type int, no nulls and default 0 give
                // "ALTER TABLE dbo.CLIENTES ADD ZONA int Not Null  CONSTRAINT DF_CLIENTES_ZONA
                // DEFAULT (0)".
                sentencia = QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo +
                            u' ' + Tipo + nulos + defecto;
            },
            [&] { EjecutaConsultaSQL(sentencia); }},
        [&](const RuntimeError& error) {
            // Only thrown errors reach this handler; EjecutaConsultaSQL reports its failures
            // through its return value, which is not looked at here.
            return TratamientoErrores(error, std::nullopt, Value(QStringLiteral("errAddField")));
        });
}

namespace {

// One row of the translation: the table name, its synonym, and whether the brace context applies.
struct Sinonimo {
    const char* tabla;
    const char* sinonimo;
    bool conLlave; // also the context "{" T "."
};

// Replaces T by S where T stands between the given delimiters (letter case ignored).
QString traducir(const QString& texto, const Sinonimo& fila) {
    // Each pair is the character before and the character after the name, so " T " and "(T."
    // match, while a name at the end of the text or followed by a comma does not.
    static const std::pair<QChar, QChar> contextos[] = {{u' ', u' '}, {u'(', u' '}, {u' ', u'.'},
                                                        {u'(', u'.'}, {u',', u'.'}, {u'{', u'.'}};
    const QString tabla = QString::fromLatin1(fila.tabla);
    const QString sinonimo = QString::fromLatin1(fila.sinonimo);
    QString resultado = texto;
    // The brace context is the sixth pair and is used only when conLlave is set.
    const int cuantos = fila.conLlave ? 6 : 5;
    for (int i = 0; i < cuantos; ++i) {
        const auto [antes, despues] = contextos[i];
        resultado.replace(antes + tabla + despues, antes + sinonimo + despues, Qt::CaseInsensitive);
    }
    return resultado;
}

bool programaEs(std::initializer_list<const char*> nombres) {
    // The running executable's name is compared with letter case ignored.
    const QString programa = platform::executableName();
    for (const char* nombre : nombres) {
        if (platform::equalsNoCase(programa, QString::fromLatin1(nombre)))
            return true;
    }
    return false;
}

} // namespace

QString DB_Dll::SS_TSinonimos(const QString& Sentencia) const {
    const auto quitarMarca = [](QString texto) {
        return texto.remove(QStringLiteral("@Admin_"), Qt::CaseInsensitive);
    };
    QString copia = Sentencia;
    // Administrators see the real tables, and only the marker is removed.
    if (gEsAdmin)
        return quitarMarca(copia);
    // A statement on MV_ASIENTOS with confidentiality off is not translated at all, not even for
    // its other tables.
    if (platform::containsNoCase(copia, QStringLiteral("MV_ASIENTOS")) &&
        !ConfiguracionGeneral().SS_CONFIDENCIALIDAD)
        return quitarMarca(copia);

    copia = traducir(copia, {"MA_CUENTAS", "SS_MA_CUENTAS", true});
    // A marker anywhere in the statement sends every MA_CUENTAS mention, whether translated or
    // marked, back to the real table.
    if (platform::containsNoCase(copia, QStringLiteral("@admin_"))) {
        copia.replace(QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"), Qt::CaseInsensitive);
        copia.replace(QStringLiteral("SS_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"), Qt::CaseInsensitive);
    }
    // When run by these programs, V_TA_DEPOSITO stays untranslated.
    if (!programaEs({"PELTORIA", "ZANDEVO"}))
        copia = traducir(copia, {"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO", false});
    copia = traducir(copia, {"MV_ASIENTOS", "SS_MV_ASIENTOS", false});
    if (!programaEs({"DVTRANS", "VLQ"}))
        copia = traducir(copia, {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS", false});
    copia = traducir(copia, {"V_TA_CAJAS", "SS_V_TA_CAJAS", false});
    // The trailing delimiter keeps AC_CUENTASDIARIO from matching inside AC_CUENTASDIARIO_CCOSTO,
    // so each name gets its own synonym.
    copia = traducir(copia, {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO", false});
    copia = traducir(copia, {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO", false});
    return quitarMarca(copia);
}

} // namespace data
