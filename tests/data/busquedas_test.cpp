/*
 * Tests the lookup methods of the shared data-access object gDB against the SQLite test database
 * that BaseDePrueba creates, with gDB connected in SetUp before each test. ExisteEnTabla and its
 * variants tell whether a row matches, DatosTabla returns one column of a matching row, and
 * BuscaUltimoCodigo, BuscaMaximo and BuscaMinimo return aggregates as doubles. The tests check
 * that codes are compared trimmed or untrimmed, and that apostrophes and injected text in a value
 * are compared as plain text. They also check the abort/retry/ignore dialog shown on a failed
 * query and what each method returns after it.
 */
#include "base_prueba.h"

#include <gtest/gtest.h>

using data::gDB;
using namespace data_testing;
using platform::Value;

namespace {
class Busquedas : public BaseDePrueba {
protected:
    void SetUp() override {
        BaseDePrueba::SetUp();
        conectar();
    }
    // The value-type argument these tests pass for text lookups. With it, codes compare as text,
    // while Value::fromInteger(3) further down gives a numeric comparison.
    const Value texto = Value::fromInteger(8);
};
} // namespace

TEST_F(Busquedas, ExistenceWithTrimmedAndUntrimmedComparison) {
    auto& db = gDB();
    // ExisteEnTabla compares with blanks trimmed, so "1 " matches the stored "   1". An apostrophe
    // in the value is quoted, so "a'b" matches the stored " a'b" and the injected OR clause
    // matches nothing.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("BRELKATO"), QStringLiteral("1 "), QStringLiteral("codigo"),
                                 nullptr, texto));
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("BRELKATO"), QStringLiteral("3"), QStringLiteral("codigo"),
                                  nullptr, texto));
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("BRELKATO"), QStringLiteral("a'b"), QStringLiteral("codigo"),
                                 nullptr, texto));
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("BRELKATO"), QStringLiteral("x' OR '1'='1"),
                                  QStringLiteral("codigo"), nullptr, texto));
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("brelkato"), QStringLiteral("CAMION"),
                                 QStringLiteral("descripcion"), nullptr, texto))
        << "text compares without regard to letter case";
    // ExisteEnTablaST compares without trimming, so only the exact stored "   1" matches.
    EXPECT_FALSE(db.ExisteEnTablaST(QStringLiteral("BRELKATO"), QStringLiteral("1"), QStringLiteral("codigo"),
                                    nullptr, texto));
    EXPECT_TRUE(db.ExisteEnTablaST(QStringLiteral("BRELKATO"), QStringLiteral("   1"),
                                   QStringLiteral("codigo"), nullptr, texto));
    // With no value or column, the last argument is the whole condition, and it works with or
    // without a leading WHERE.
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("BRELKATO"), {}, {}, nullptr, {},
                                 QStringLiteral(" WHERE descripcion = 'Auto'")));
    EXPECT_TRUE(db.ExisteEnTabla(QStringLiteral("BRELKATO"), {}, {}, nullptr, {},
                                 QStringLiteral("descripcion = 'Auto'")));
    // Successful lookups must show no dialog at all.
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(Busquedas, ExistenceLeavesTheRowInTheCallersRecordset) {
    ado::Recordset rs;
    // Given a recordset, ExisteEnTabla leaves it open on the found row; a later miss reuses the
    // same recordset and leaves it at EOF.
    ASSERT_TRUE(gDB().ExisteEnTabla(QStringLiteral("BRELKATO"), QStringLiteral("10"),
                                    QStringLiteral("codigo"), &rs, texto));
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(QStringLiteral("descripcion")).Value().toText(), QStringLiteral("Camion"));
    EXPECT_FALSE(gDB().ExisteEnTabla(QStringLiteral("BRELKATO"), QStringLiteral("55"),
                                     QStringLiteral("codigo"), &rs, texto));
    EXPECT_TRUE(rs.EOF_());
}

TEST_F(Busquedas, ValueOfOneColumn) {
    auto& db = gDB();
    // The third argument of DatosTabla is the column returned and the fourth is the column
    // searched. Trimming finds " 2 ", while "2" untrimmed finds nothing. "   2" untrimmed with a
    // quote as the type value matches exactly. An extra condition can exclude the row: code 10
    // with descripcion 'Auto' gives empty text.
    struct Caso {
        QString valor;
        Value tipo;
        QString condicion;
        bool usaTrim;
        QString esperado;
    } casos[] = {
        {QStringLiteral(" 2 "), texto, {}, true, QStringLiteral("Camioneta")},
        {QStringLiteral("2"), texto, {}, false, QString()},
        {QStringLiteral("   2"), Value(QStringLiteral("'")), {}, false, QStringLiteral("Camioneta")},
        {QStringLiteral("a'b"), texto, {}, true, QStringLiteral("Apostrofo")},
        {QStringLiteral("10"), texto, QStringLiteral("descripcion = 'Camion'"), true,
         QStringLiteral("Camion")},
        {QStringLiteral("10"), texto, QStringLiteral("descripcion = 'Auto'"), true, QString()},
        {QStringLiteral("99"), texto, {}, true, QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(db.DatosTabla(QStringLiteral("BRELKATO"), c.valor, QStringLiteral("descripcion"),
                                QStringLiteral("codigo"), c.tipo, c.condicion, c.usaTrim)
                      .toText(),
                  c.esperado)
            << c.valor.toStdString();
    EXPECT_EQ(db.DatosTabla(QStringLiteral("TA_USUARIOS"), QStringLiteral("abc"), QStringLiteral("Nombre"),
                            QStringLiteral("Administrador"), Value::fromInteger(3))
                  .toText(),
              QStringLiteral("OPERADOR"))
        << "a numeric lookup of a text that is no number compares with 0";
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(Busquedas, FailedLookupAsksAbortRetryIgnore) {
    auto& db = gDB();
    // On a missing table ExisteEnTabla shows the operator dialog, and answering Abort makes it
    // return false.
    dialogos.answerMessage(platform::answer::Abort);
    EXPECT_FALSE(db.ExisteEnTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1"), QStringLiteral("codigo"),
                                  nullptr, texto));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::AbortRetryIgnore);

    // DatosTabla opens through AbrirRecordset, whose own dialog the operator answers; ignoring
    // errors, DatosTabla itself then returns empty text without a second message.
    dialogos.answerMessage(platform::answer::Abort);
    EXPECT_EQ(db.DatosTabla(QStringLiteral("NO_EXISTE"), QStringLiteral("1"), QStringLiteral("x"),
                            QStringLiteral("codigo"), texto, {}, true, true)
                  .toText(),
              QString());
    EXPECT_EQ(dialogos.shown().size(), 2u);
    EXPECT_TRUE(dialogos.last().title.endsWith(QStringLiteral("AbrirRecordset Aviso al operador!!! - 5 ")));
}

TEST_F(Busquedas, ALookupTheDatabaseNeverAnsweredIsNoNotFound) {
    auto& db = gDB();
    const auto buscar = [&](const QString& tabla, const QString& valor) {
        return db.ExisteEnTablaRespondida(tabla, valor, QStringLiteral("codigo"), nullptr, texto);
    };
    // ExisteEnTablaRespondida gives true or false only when the database answered. Abort or Ignore
    // on the error dialog gives nullopt, so a failed query is never mistaken for a missing row.
    EXPECT_EQ(buscar(QStringLiteral("BRELKATO"), QStringLiteral("10")), std::optional<bool>(true));
    EXPECT_EQ(buscar(QStringLiteral("BRELKATO"), QStringLiteral("55")), std::optional<bool>(false));
    for (const int respuesta : {platform::answer::Abort, platform::answer::Ignore}) {
        dialogos.answerMessage(respuesta);
        EXPECT_EQ(buscar(QStringLiteral("NO_EXISTE"), QStringLiteral("1")), std::nullopt) << respuesta;
    }
    // Reintentar asks the database again.
    dialogos.answerMessage(platform::answer::Retry);
    dialogos.answerMessage(platform::answer::Abort);
    // Retry runs the query again, which fails and shows a second box, so these two boxes plus the
    // two earlier ones make four.
    EXPECT_EQ(buscar(QStringLiteral("NO_EXISTE"), QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(dialogos.shown().size(), 4u);
}

TEST_F(Busquedas, LargestCode) {
    auto& db = gDB();
    // Removes the only code containing a letter, so every remaining code is numeric.
    QString sinLetras = QStringLiteral("DELETE FROM BRELKATO WHERE codigo = ' a''b'");
    db.EjecutaConsultaSQL(sinLetras);
    // The largest code, 10, comes back as a double, and a condition of blanks only still finds it.
    EXPECT_EQ(
        db.BuscaUltimoCodigo(QStringLiteral("BRELKATO"), QStringLiteral("codigo"), {}, QStringLiteral("  ")),
        Value::fromDouble(10));
    EXPECT_EQ(db.BuscaUltimoCodigo(QStringLiteral("BRELKATO"), QStringLiteral("codigo"), {},
                                   QStringLiteral("descripcion LIKE 'Cam%'")),
              Value::fromDouble(10));
    QString vaciar = QStringLiteral("DELETE FROM BRELKATO");
    db.EjecutaConsultaSQL(vaciar);
    // An empty table gives 0, not null, and a missing table throws RuntimeError.
    EXPECT_EQ(db.BuscaUltimoCodigo(QStringLiteral("BRELKATO"), QStringLiteral("codigo")),
              Value::fromDouble(0));
    EXPECT_THROW(db.BuscaUltimoCodigo(QStringLiteral("NO_EXISTE"), QStringLiteral("codigo")),
                 platform::RuntimeError);
}

TEST_F(Busquedas, LargestAndSmallestValues) {
    auto& db = gDB();
    // The condition is passed by pointer; limiting it to ADMIN raises the minimum from 0 to 1.
    EXPECT_EQ(db.BuscaMaximo(QStringLiteral("TA_USUARIOS"), QStringLiteral("Administrador")),
              Value::fromDouble(1));
    EXPECT_EQ(db.BuscaMinimo(QStringLiteral("TA_USUARIOS"), QStringLiteral("Administrador")),
              Value::fromDouble(0));
    QString condicion = QStringLiteral("Nombre = 'ADMIN'");
    EXPECT_EQ(db.BuscaMinimo(QStringLiteral("TA_USUARIOS"), QStringLiteral("Administrador"), std::nullopt,
                             &condicion),
              Value::fromDouble(1));
}
