// The statements the engine composes: the caller's, the automatic one from the table's columns,
// the fixed lists, the mask statement, and the normalised condition.
#include "base_consulta.h"

#include <optional>

using query::Lib_ClsCons3;

namespace {

// One call to ArmarSentencia: the input statement or table name, the search column and condition
// it receives and rewrites, the optional statement, whether masks are read, and the three values
// expected afterwards.
struct Caso {
    const char* nombre;
    QString sql;
    QString campoBusqueda;
    QString where;
    // When it is not empty it is returned unchanged, as the "optional statement" case shows.
    QString sentenciaOpcional;
    bool mascaras;
    QString esperada;
    QString campoBusquedaEsperado;
    QString whereEsperado;
};

class Sentencias : public query_testing::BaseConsulta {
protected:
    // The mask file covers each path. VT_CLIENTES and V_MA_ARTICULOS have field lists without a
    // filter, MA_CUENTAS has a filter, MA_SINFILTRO has none, MA_VACIA has an empty field list and
    // MA_UNA has a single field.
    void SetUp() override {
        BaseConsulta::SetUp();
        escribirMascaras({
            registro(QStringLiteral("VT_CLIENTES"), QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|")),
            registro(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("|DESCRIPCION|IDARTICULO|")),
            registro(QStringLiteral("MA_CUENTAS"), QStringLiteral("|DESCRIPCION|CODIGO|"),
                     QStringLiteral("Imputable = 1")),
            registro(QStringLiteral("MA_SINFILTRO"), QStringLiteral("|DESCRIPCION|CODIGO|")),
            registro(QStringLiteral("MA_VACIA"), QString()),
            registro(QStringLiteral("MA_UNA"), QStringLiteral("|DESCRIPCION|")),
        });
    }
    // The engine pointed at the mask file under another letter case, as the window names it.
    void prepararMotor(Lib_ClsCons3& motor, bool mascaras) {
        motor.gUsarMascarasConsultas = mascaras;
        motor.gRutaMascaraConsultas = carpeta.file(QStringLiteral("CONSULTAS.DVN"));
    }
};

TEST_F(Sentencias, EveryPathOfTheComposition) {
    // This is the prefix of every built statement, because the limit is 1000 while TopConsArt is
    // not set.
    const QString t = QStringLiteral("SELECT TOP 1000 ");
    // For a caller's select, "codigo = '1'" gets " WHERE  (codigo = '1') " appended, and where is
    // rewritten to that same text. A condition already in parentheses, or one of a single
    // character, goes after " WHERE " with no added parentheses. One that holds "where" is
    // appended bare. A table name is answered by walking its columns, ordering by the first one
    // listed and reporting that column as the search column.
    const std::vector<Caso> casos = {
        {"caller's select, plain condition", "SELECT codigo FROM BRELKATO", "", "codigo = '1'", "", false,
         "SELECT codigo FROM BRELKATO WHERE  (codigo = '1') ", "", " WHERE  (codigo = '1') "},
        {"condition already in parentheses", "SELECT * FROM BRELKATO", "", "(codigo = '1')", "", false,
         "SELECT * FROM BRELKATO WHERE (codigo = '1')", "", " WHERE (codigo = '1')"},
        {"one-character condition", "SELECT * FROM BRELKATO", "", "x", "", false,
         "SELECT * FROM BRELKATO WHERE x", "", " WHERE x"},
        {"condition holding WHERE", "select * from brelkato", "", "(a = 1) where b", "", false,
         "select * from brelkato(a = 1) where b", "", "(a = 1) where b"},
        {"articles view renamed", "select * from v_ma_articulos", "", "", "", true,
         "select * from VT_MA_ARTICULOS", "", ""},
        {"column walk skips ID and timestamps", "TA_MARCAS", "", "", "", false,
         t + "descripcion,codigo FROM TA_MARCAS  ORDER BY descripcion", "descripcion", ""},
        {"column walk with a condition", "TA_MARCAS", "", "codigo > '1'", "", false,
         t + "descripcion,codigo FROM TA_MARCAS WHERE   (codigo > '1')  ORDER BY descripcion", "descripcion",
         " (codigo > '1') "},
        {"mutuales keep ID and timestamps", "v_mv_mutuales", "", "", "", false,
         t + "FECHAHORA_GRABACION,descripcion,codigo,ID FROM v_mv_mutuales  ORDER BY FECHAHORA_GRABACION",
         "FECHAHORA_GRABACION", ""},
        {"only ID keeps the caller's column", "SOLO_ID", "lo_mio", "", "", false,
         t + " *  FROM SOLO_ID  ORDER BY lo_mio", "lo_mio", ""},
        {"only ID and no column", "SOLO_ID", "", "", "", false, t + " *  FROM SOLO_ID  ORDER BY ", "", ""},
        {"fixed list", "v_ta_unidad", "", "", "", false,
         t + "Descripcion,IdUnidad FROM v_ta_unidad  ORDER BY IdUnidad", "IdUnidad", ""},
        {"fixed list of the deposits", "V_TA_DEPOSITO", "x", "", "", false,
         t + "Descripcion,Unidad,IdDeposito FROM V_TA_DEPOSITO  ORDER BY IdDeposito", "IdDeposito", ""},
        {"optional statement", "BRELKATO", "", "", "select codigo from BRELKATO where 1=1", false,
         "select codigo from BRELKATO where 1=1", "", ""},
        {"masks on, no record", "TA_MARCAS", "", "", "", true,
         t + "descripcion,codigo FROM TA_MARCAS  ORDER BY descripcion", "descripcion", ""},
        {"customers mask", "vt_clientes", "", "", "", true,
         t + "RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY "
             "RAZON_SOCIAL",
         "RAZON_SOCIAL", ""},
        {"articles mask", "V_MA_ARTICULOS", "", "", "", true,
         t + "DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY "
             "DESCRIPCION",
         "DESCRIPCION", ""},
        {"mask filter wins over the condition", "MA_CUENTAS", "", "x = 2", "", true,
         t + "DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE Imputable = 1 ORDER BY DESCRIPCION",
         "DESCRIPCION", " (x = 2) "},
        {"condition when the mask has none", "MA_SINFILTRO", "CODIGO", "x = 2", "", true,
         t + "DESCRIPCION,CODIGO FROM MA_SINFILTRO  with(nolock)  WHERE  (x = 2)  ORDER BY CODIGO", "CODIGO",
         " (x = 2) "},
        {"empty field list", "MA_VACIA", "codigo", "", "", true,
         t + "* FROM MA_VACIA  with(nolock)  ORDER BY codigo", "codigo", ""},
    };
    // Each case gets a fresh engine. campo and where are local copies because the call writes back
    // through them.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Lib_ClsCons3 motor;
        prepararMotor(motor, caso.mascaras);
        QString campo = caso.campoBusqueda;
        QString where = caso.where;
        const auto sentencia = motor.ArmarSentencia(caso.sql, campo, where, caso.sentenciaOpcional);
        ASSERT_TRUE(sentencia);
        // With a mask the statement gains " with(nolock) ". VT_CLIENTES and VT_MA_ARTICULOS also
        // get their own condition (Dada_De_Baja = 0, SUSPENDIDO = 0) although their records hold
        // no filter. MA_CUENTAS's filter takes the place of the caller's condition.
        EXPECT_EQ(*sentencia, caso.esperada);
        EXPECT_EQ(campo, caso.campoBusquedaEsperado);
        // The condition comes back normalised, as " (x = 2) ", even when the statement does not
        // use it.
        EXPECT_EQ(where, caso.whereEsperado);
    }
    // No path raises a message to the operator.
    EXPECT_TRUE(dialogos.shown().empty());
}

// Null, "0" and "abc" give 1000, "250" gives 250 and "99.6" rounds to 100; LimiteFilas holds the
// same number.
TEST_F(Sentencias, TheRowLimitComesFromTopConsArt) {
    const std::vector<std::pair<QString, int>> casos = {{QString(), 1000},
                                                        {QStringLiteral("0"), 1000},
                                                        {QStringLiteral("abc"), 1000},
                                                        {QStringLiteral("250"), 250},
                                                        {QStringLiteral("99.6"), 100}};
    for (const auto& [valor, limite] : casos) {
        SCOPED_TRACE(valor.toStdString());
        // The null case runs first, before any configurar call in this test has set the key.
        if (!valor.isNull())
            configurar(QStringLiteral("TopConsArt"), valor);
        Lib_ClsCons3 motor;
        QString campo;
        QString where;
        const auto sentencia = motor.ArmarSentencia(QStringLiteral("BRELKATO"), campo, where, QString());
        ASSERT_TRUE(sentencia);
        // BRELKATO without masks goes through the column walk, which gives descripcion,codigo.
        EXPECT_TRUE(
            sentencia->startsWith(QStringLiteral("SELECT TOP %1 descripcion,codigo FROM").arg(limite)))
            << sentencia->toStdString();
        EXPECT_EQ(motor.LimiteFilas, limite);
    }
}

TEST_F(Sentencias, WithoutAMaskFileTheBareNameIsPassedOn) {
    // With masks on and no mask file, ArmarSentencia returns the table name unchanged instead of
    // walking its columns.
    QFile::remove(carpeta.file(QStringLiteral("consultas.dvn")));
    Lib_ClsCons3 motor;
    prepararMotor(motor, true);
    QString campo;
    QString where;
    EXPECT_EQ(motor.ArmarSentencia(QStringLiteral("BRELKATO"), campo, where, QString()),
              QStringLiteral("BRELKATO"));
}

// MA_UNA's mask lists one field and no search column is passed, so the engine warns and stops.
// Every value the caller set stays as it was.
TEST_F(Sentencias, AOneFieldMaskWithoutSearchColumnStopsTheQuery) {
    Lib_ClsCons3 motor;
    prepararMotor(motor, true);
    motor.CampoDevuelto = QStringLiteral("codigo");
    motor.Checks = true;
    motor.ValorDevuelto = platform::Value(QStringLiteral("anterior"));
    QStringList columnas{QStringLiteral("CODIGO")};
    dialogos.answerMessage(platform::answer::OK);
    motor.ConsultaSearch(QStringLiteral("MA_UNA"), &columnas);
    // Only the warning appears; no list window is shown.
    ASSERT_EQ(dialogos.shown().size(), 1u) << "no window appears";
    EXPECT_EQ(dialogos.last().text, QStringLiteral("Debe configurar la consulta para esta tabla"));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(dialogos.last().icon, platform::Icon::Information);
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::OK);
    EXPECT_EQ(motor.CampoDevuelto, QStringLiteral("codigo"));
    EXPECT_TRUE(motor.Checks);
    EXPECT_EQ(columnas, QStringList{QStringLiteral("CODIGO")});
    EXPECT_EQ(motor.ValorDevuelto.toText(), QStringLiteral("anterior"));
}

} // namespace
