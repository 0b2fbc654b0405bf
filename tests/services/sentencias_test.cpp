/*
 * Tests the statement-building helpers. AgregarCampoValor accumulates field/value pairs in the
 * shared CamposValores list; ArmarSentencia and ArmarInsert turn that list into UPDATE or INSERT
 * text; AdaptarSQL rewrites SQL according to gDB().gConnString. Both the list and the connection
 * string are global, so the fixture clears them before each test and clears the connection string
 * again afterwards.
 */
#include "base_servicios.h"

#include "services/sentencias.h"

#include <gtest/gtest.h>

using namespace services;
using namespace services_testing;

namespace {

class Sentencias : public ::testing::Test {
protected:
    void SetUp() override {
        CamposValores().clear();
        data::gDB().gConnString.clear();
    }
    void TearDown() override { data::gDB().gConnString.clear(); }
};

} // namespace

// The value is taken by reference, and the apostrophe is removed from the caller's variable
// itself. A "'" quote wraps the value, as in 'OBrien'. An "@" quote leaves it bare and turns a
// decimal comma into a point, so "12,5" becomes 12.5.
TEST_F(Sentencias, AgregarCampoValorDropsApostrophesAndWritesTheLiteral) {
    QString nombre = QStringLiteral("O'Brien");
    AgregarCampoValor(QStringLiteral("Nombre"), nombre, QStringLiteral("'"), true);
    EXPECT_EQ(nombre, QStringLiteral("OBrien")) << "the caller's variable changes too";
    QString importe = QStringLiteral("12,5");
    AgregarCampoValor(QStringLiteral("Importe"), importe, QStringLiteral("@"), false);
    ASSERT_EQ(CamposValores().size(), 2u);
    EXPECT_EQ(CamposValores()[0].Campo, QStringLiteral("Nombre"));
    EXPECT_EQ(CamposValores()[0].Valor, QStringLiteral("'OBrien'"));
    EXPECT_EQ(CamposValores()[1].Valor, QStringLiteral("12.5"));

    // The fourth argument set to true discards the earlier pairs, leaving only this one.
    QString otro = QStringLiteral("x");
    AgregarCampoValor(QStringLiteral("Otro"), otro, QStringLiteral("'"), true);
    EXPECT_EQ(CamposValores().size(), 1u) << "Nuevo starts a new list";
}

// Any letter case of "null", with any quote including an empty one, is stored as the bare word
// Null. Each call starts a new list, so the value is always at index 0.
TEST_F(Sentencias, NullIsTheBareWordWhateverTheQuoting) {
    for (const QString& comilla : {QStringLiteral("'"), QStringLiteral("@"), QString()}) {
        for (const QString& nulo : {QStringLiteral("null"), QStringLiteral("NULL"), QStringLiteral("Null")}) {
            QString valor = nulo;
            AgregarCampoValor(QStringLiteral("C"), valor, comilla, true);
            EXPECT_EQ(CamposValores()[0].Valor, QStringLiteral("Null"));
        }
    }
}

// The fourth argument set to true makes an UPDATE. The statement is appended after "previa". A
// where text without the keyword gets " WHERE " in front, and that prefixed text is written back
// to the caller. This produces the two spaces before WHERE.
TEST_F(Sentencias, ArmarSentenciaBuildsAnUpdateWithItsWhere) {
    QString a = QStringLiteral("1"), b = QStringLiteral("dos");
    AgregarCampoValor(QStringLiteral("A"), a, QStringLiteral("@"), true);
    AgregarCampoValor(QStringLiteral("B"), b, QStringLiteral("'"), false);
    QStringList sentencias{QStringLiteral("previa")};
    QString where = QStringLiteral("Id = 3");
    ArmarSentencia(CamposValores(), sentencias, QStringLiteral("T"), true, where, true);
    ASSERT_EQ(sentencias.size(), 2);
    EXPECT_EQ(sentencias[1], QStringLiteral("UPDATE T SET A = 1,B = 'dos'  WHERE Id = 3"));
    EXPECT_EQ(where, QStringLiteral(" WHERE Id = 3"));
    EXPECT_EQ(CamposValores().size(), 2u) << "Conservar keeps the pairs";

    // A where text that already starts with "where" is kept as given, with a single space. Passing
    // false for keeping the pairs leaves one empty pair in the list rather than none.
    QString conWhere = QStringLiteral("where Id = 4");
    ArmarSentencia(CamposValores(), sentencias, QStringLiteral("T"), true, conWhere, false);
    EXPECT_EQ(sentencias[2], QStringLiteral("UPDATE T SET A = 1,B = 'dos' where Id = 4"));
    ASSERT_EQ(CamposValores().size(), 1u) << "one empty pair is left";
    EXPECT_TRUE(CamposValores()[0].Campo.isEmpty());
}

// The fourth argument set to false makes "INSERT INTO table (fields) VALUES (values)". The Null
// value stays bare even though the "'" quote was asked for.
TEST_F(Sentencias, ArmarSentenciaBuildsAnInsert) {
    QString a = QStringLiteral("x"), b = QStringLiteral("NULL");
    AgregarCampoValor(QStringLiteral("A"), a, QStringLiteral("'"), true);
    AgregarCampoValor(QStringLiteral("B"), b, QStringLiteral("'"), false);
    QStringList sentencias;
    QString where;
    ArmarSentencia(CamposValores(), sentencias, QStringLiteral("Control_Acceso"), false, where, false);
    ASSERT_EQ(sentencias.size(), 1);
    EXPECT_EQ(sentencias[0], QStringLiteral("INSERT INTO Control_Acceso (A,B) VALUES ('x',Null)"));
}

// The "(fields) VALUES (values)" part is appended directly to the head the caller passes, right
// after its trailing space. The third argument set to true empties the list.
TEST_F(Sentencias, ArmarInsertCompletesTheHeadAndEmptiesTheList) {
    CamposValores() = {{QStringLiteral("TC"), QStringLiteral("'  FA'")},
                       {QStringLiteral("IdComplemento"), QStringLiteral("0")}};
    QString sentencia = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
    ArmarInsert(sentencia, CamposValores(), true);
    EXPECT_EQ(sentencia,
              QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES (TC,IdComplemento) VALUES ('  FA',0)"));
    EXPECT_TRUE(CamposValores().empty());
}

// A non-Oracle provider leaves the text unchanged. Under the Oracle provider, "TOP 1" is removed
// and " WHERE ROWNUM <=  1 " is appended, and a bare len in either case becomes LENGTH. Other
// words and whole statements stay as they are.
TEST_F(Sentencias, AdaptarSQLRewritesOnlyForOracle) {
    const QString conTop = QStringLiteral("Select TOP 1 * from Control_Acceso  with(nolock) ");
    data::gDB().gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=s;Database =d;");
    EXPECT_EQ(AdaptarSQL(conTop), conTop);
    EXPECT_EQ(AdaptarSQL(QStringLiteral("len")), QStringLiteral("len"));

    data::gDB().gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=x;");
    const struct {
        QString texto;
        QString esperado;
    } casos[] = {
        {conTop, QStringLiteral("Select  *  from Control_Acceso  with(nolock)  WHERE ROWNUM <=  1 ")},
        {QStringLiteral("len"), QStringLiteral("LENGTH")},
        {QStringLiteral("LEN"), QStringLiteral("LENGTH")},
        {QStringLiteral("codigo"), QStringLiteral("codigo")},
        {QStringLiteral("select codigo from BRELKATO"), QStringLiteral("select codigo from BRELKATO")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AdaptarSQL(c.texto), c.esperado) << c.texto.toStdString();
}
