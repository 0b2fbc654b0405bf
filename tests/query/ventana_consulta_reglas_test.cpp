// The list window "Consulta..." gives the same answers on every database: F5's conditions match
// as the suite's server matches them (a backslash is a plain character, "[a-c]" a set), quantity
// cells carry no thousands separator, and a caller's UsarUDBC reads through the separate
// data-access instance.
#include "base_consulta.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using query::Lib_FrmCons3;

namespace {

// Shared statement for every test here; on the suite's base rows it lists Acoplado, Auto, Camion,
// Camioneta and Moto in that order.
const QString kTipos =
    QStringLiteral("SELECT TOP 1000 descripcion,codigo FROM BRELKATO  ORDER BY descripcion");

// Each test runs once per database name in basesDeVentana, and cualBase hands that name to
// BaseConsulta.
class VentanaReglas : public query_testing::BaseConsulta, public ::testing::WithParamInterface<const char*> {
protected:
    std::string cualBase() const override { return GetParam(); }

    // ajustes runs after sql is set and before Cargar, so any setting the load must see belongs
    // there. LeerTodo then reads the rows for columna and modelo.
    std::unique_ptr<Lib_FrmCons3> cargar(const QString& sql,
                                         std::function<void(Lib_FrmCons3&)> ajustes = {}) {
        auto w = std::make_unique<Lib_FrmCons3>();
        w->sql = sql;
        if (ajustes)
            ajustes(*w);
        w->Cargar();
        w->LeerTodo();
        return w;
    }
    // Real key events go into the first box, then F5 adds the typed text as a condition. The
    // second LeerTodo reads the rows the new statement returns.
    static void buscarConF5(Lib_FrmCons3& w, const QString& texto) {
        QTest::keyClicks(w.CmbSearch[0]->lineEdit(), texto);
        QTest::keyClick(w.CmbSearch[0]->lineEdit(), Qt::Key_F5);
        w.LeerTodo();
    }
};

// With CfgUsaConsultaLIKE the text becomes the contains pattern '%\%'. Only the inserted row comes
// back, so the backslash matched itself instead of escaping the closing %.
TEST_P(VentanaReglas, F5FindsARowHoldingABackslash) {
    // The C++ "\\" puts one backslash into the SQL text.
    ejecutar(QStringLiteral("INSERT INTO BRELKATO VALUES ('  40', 'Barra \\ central');"));
    auto w = cargar(kTipos, [](Lib_FrmCons3& v) { v.CfgUsaConsultaLIKE = true; });
    buscarConF5(*w, QStringLiteral("\\"));
    EXPECT_TRUE(w->SqlActual().contains(QStringLiteral("descripcion like '%\\%'")))
        << w->SqlActual().toStdString();
    EXPECT_EQ(columna(*w, 0), QStringList{QStringLiteral("Barra \\ central")});
    EXPECT_TRUE(dialogos.shown().empty());
}

// Without CfgUsaConsultaLIKE the pattern only gains a trailing %. So "[a-c]%" keeps the rows whose
// first letter is a, b or c in either case: the A and C names and the inserted "barra" row, but
// not Moto.
TEST_P(VentanaReglas, F5TakesACharacterSetAsTheServerDoes) {
    ejecutar(QStringLiteral("INSERT INTO BRELKATO VALUES ('  40', 'barra \\ central');"));
    auto w = cargar(kTipos);
    buscarConF5(*w, QStringLiteral("[a-c]"));
    EXPECT_TRUE(w->SqlActual().contains(QStringLiteral("descripcion like '[a-c]%'")))
        << w->SqlActual().toStdString();
    EXPECT_EQ(columna(*w, 0), (QStringList{"Acoplado", "Auto", "barra \\ central", "Camion", "Camioneta"}));

    // Nueva returns to the first statement, so the next F5 replaces the set instead of adding an
    // and-condition.
    QTest::mouseClick(w->CmdNueva, Qt::LeftButton);
    // "[^a-c]" negates the set: of the six rows only Moto starts outside a to c.
    buscarConF5(*w, QStringLiteral("[^a-c]"));
    EXPECT_EQ(columna(*w, 0), QStringList{"Moto"});
    EXPECT_TRUE(dialogos.shown().empty());
}

// The alias [**Cantidad**] marks the column UsaCantidades edits; the single row starts at '0.00'.
TEST_P(VentanaReglas, QuantitiesCarryNoThousandsSeparator) {
    ejecutar(QStringLiteral("CREATE TABLE VT_CANTIDADES (IDARTICULO varchar(25), Cantidad varchar(12));"
                            "INSERT INTO VT_CANTIDADES VALUES ('A1', '0.00');"));
    auto w = cargar(QStringLiteral("SELECT IDARTICULO, Cantidad AS [**Cantidad**] FROM VT_CANTIDADES"),
                    [](Lib_FrmCons3& v) {
                        v.UsaCantidades = true;
                        v.CheckBoxes = true;
                    });
    ASSERT_EQ(w->modelo().filas(), 1);
    w->ListView1->setFocus();
    w->ListView1->selectRow(0);
    // Queued answer for the prompt that Shift+Insert opens.
    dialogos.answerInput(QStringLiteral("1234,5"));
    // Shift+Insert replaces the quantity: 1234,5 is written "1234,50", with two decimals and no
    // grouping of thousands.
    QTest::keyClick(w->ListView1, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(w->modelo().celda(0, 1), QStringLiteral("1234,50")) << "########0.00";
    // Plain Insert adds one: 1234,5 + 1 gives "1235,5", with one decimal.
    QTest::keyClick(w->ListView1, Qt::Key_Insert);
    EXPECT_EQ(w->modelo().celda(0, 1), QStringLiteral("1235,5")) << "########0.0";
    // A seven-digit value lowered by one with Delete: 1234567,5 - 1 = "1234566,5", still without
    // grouping.
    dialogos.answerInput(QStringLiteral("1234567,5"));
    QTest::keyClick(w->ListView1, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(w->ListView1, Qt::Key_Delete);
    EXPECT_EQ(w->modelo().celda(0, 1), QStringLiteral("1234566,5"));
}

// The lambda names each instance after its database string.
INSTANTIATE_TEST_SUITE_P(Bases, VentanaReglas, ::testing::ValuesIn(ventana_testing::basesDeVentana),
                         [](const auto& info) { return std::string(info.param); });

// UsarUDBC, set by a caller of the suite's query engine, makes the list read through gDBConsulta;
// unloading sets it back.
class VentanaOtraInstancia : public query_testing::BaseConsulta {
protected:
    // gDBConsulta is one global instance that the test points at another database. It is reset
    // before the base teardown so that later tests do not read through it.
    void TearDown() override {
        data_testing::reiniciar(data::gDBConsulta());
        BaseConsulta::TearDown();
    }
};

TEST_F(VentanaOtraInstancia, UsarUDBCReadsThroughTheSeparateInstanceAndUnloadingClearsIt) {
    // A second database in its own temporary folder; the asserts expect an empty string back from
    // each call.
    testing_support::TempFolder otraCarpeta;
    ventana_testing::BaseSqlite otra;
    ASSERT_TRUE(otra.crear(otraCarpeta).isEmpty());
    // This row exists only in the second database, so finding it shows which instance the list
    // read.
    ASSERT_TRUE(
        otra.ejecutar(QStringLiteral("INSERT INTO BRELKATO VALUES ('  77', 'Solo en la otra');")).isEmpty());
    auto& consulta = data::gDBConsulta();
    // The global instance is directed at the second database and given a user and an error log
    // before it is opened.
    otra.apuntar(consulta);
    consulta.gUsuario = QStringLiteral("OPERADOR");
    consulta.gLogErr = otraCarpeta.file(QStringLiteral("DVERR.LOG"));
    consulta.OpenServerADODB(false, 3, QString(), false, false);
    ASSERT_TRUE(consulta.gOpenFlag);

    Lib_FrmCons3 w;
    w.sql = kTipos;
    w.UsarUDBC = true;
    w.Cargar();
    w.LeerTodo();
    // A single row, "Solo en la otra", means the window queried the second database, not the five
    // rows in gDB.
    EXPECT_EQ(w.modelo().filas(), 1);
    EXPECT_EQ(w.modelo().celda(0, 0), QStringLiteral("Solo en la otra"));
    // Descargar resets UsarUDBC, so the setting lasts for one load only.
    w.Descargar();
    EXPECT_FALSE(w.UsarUDBC);

    // Cleared, the next load reads through gDB again.
    w.sql = kTipos;
    // Five rows starting with Acoplado: the same statement now reads gDB again.
    w.Cargar();
    w.LeerTodo();
    EXPECT_EQ(w.modelo().filas(), 5);
    EXPECT_EQ(w.modelo().celda(0, 0), QStringLiteral("Acoplado"));
    EXPECT_TRUE(dialogos.shown().empty());
}

} // namespace
