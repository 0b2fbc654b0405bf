// The list window on more rows than it reads before showing: the first rows at once, the rest
// while the operator looks, and every operation that needs all of them (a search for a row not
// read yet, accepting, sorting, marking, checked rows) giving what a list read whole gives.
#include "base_consulta.h"

#include "platform/text_rules.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using query::Lib_ClsCons3;
using query::Lib_FrmCons3;

namespace {

constexpr int kFilas = 5000;
const QString kMuchas = QStringLiteral("SELECT descripcion, codigo FROM MUCHOS ORDER BY codigo");

class LecturaPorPartes : public query_testing::BaseConsulta {
protected:
    void SetUp() override {
        BaseConsulta::SetUp();
        // Codes 1 to 5000, right-justified to 6; the last row alone has a description starting "zorro".
        ejecutar(
            QStringLiteral("CREATE TABLE MUCHOS (descripcion varchar(30), codigo char(6));"
                           "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                           "INSERT INTO MUCHOS SELECT CASE WHEN k = %1 THEN 'zorro final' "
                           "ELSE 'tipo ' || substr('0000' || k, -5) END, substr('      ' || k, -6) FROM n;")
                .arg(kFilas));
    }
    std::unique_ptr<Lib_FrmCons3> cargar(const QString& sql,
                                         std::function<void(Lib_FrmCons3&)> ajustes = {}) {
        auto w = std::make_unique<Lib_FrmCons3>();
        w->sql = sql;
        w->OrdenarPorLwv = !sql.contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive);
        w->CampoDevuelto = QStringLiteral("codigo");
        if (ajustes)
            ajustes(*w);
        w->Cargar();
        return w;
    }
    static void esperarTodas(Lib_FrmCons3& w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.QuedanFilas(); }, 20000));
    }
    // Keys posted into the queue, as a quick operator sends them without waiting for the window.
    static void postearTecla(QWidget* destino, Qt::Key tecla, QChar texto = QChar()) {
        const QString letra = texto.isNull() ? QString() : QString(texto);
        for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(destino, new QKeyEvent(tipo, tecla, Qt::NoModifier, letra));
    }
    // The window works off what was posted (and what it held meanwhile).
    static void atenderCola() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    static QString codigoSeleccionado(Lib_FrmCons3& w) {
        const int f = w.filaSeleccionada();
        return f < 0 ? QStringLiteral("<ninguna>") : platform::trimBlanks(w.modelo().celda(f, 1));
    }
};

TEST_F(LecturaPorPartes, FirstRowsAtOnceAndTheRestWhileTheWindowWaits) {
    auto w = cargar(kMuchas);
    EXPECT_TRUE(w->QuedanFilas());
    EXPECT_GT(w->modelo().filas(), 30) << "more than a screen";
    EXPECT_LT(w->modelo().filas(), kFilas);
    esperarTodas(*w);
    EXPECT_EQ(w->modelo().filas(), kFilas);
    EXPECT_EQ(w->FilasLeidas(), kFilas);
    for (int f : {0, 255, 256, 2500, kFilas - 1}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(w->modelo().celda(f, 1).toInt(), f + 1) << "statement order, each row once";
    }
    EXPECT_EQ(w->modelo().celda(kFilas - 1, 0), QStringLiteral("zorro final"));
}

TEST_F(LecturaPorPartes, ASearchForARowNotReadYetFindsItAndEnterTakesIt) {
    // Found once the reading reaches it.
    auto w = cargar(kMuchas);
    QTest::keyClicks(w->CmbSearch[0]->lineEdit(), QStringLiteral("zor"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return codigoSeleccionado(*w) == QStringLiteral("5000"); }, 20000));

    // Typed and accepted at once: Enter takes the row asked for, not whatever was selected.
    auto pronto = cargar(kMuchas);
    QTest::keyClicks(pronto->CmbSearch[0]->lineEdit(), QStringLiteral("tipo 0002"));
    EXPECT_EQ(codigoSeleccionado(*pronto), QStringLiteral("20"));
    QTest::keyClicks(pronto->CmbSearch[0]->lineEdit(), QStringLiteral("x"));
    ASSERT_TRUE(pronto->QuedanFilas());
    pronto->CmbSearch[0]->setEditText(QStringLiteral("ZORRO"));
    QTest::keyClick(pronto->ListView1, Qt::Key_Return);
    EXPECT_EQ(pronto->result(), QDialog::Accepted);
    EXPECT_EQ(platform::trimBlanks(pronto->ValorDevuelto.toText()), QStringLiteral("5000"));
    EXPECT_FALSE(pronto->QuedanFilas()) << "the window closed: the reading stopped";

    // A text with no row anywhere leaves the selection where it was, once every row is read.
    auto nada = cargar(kMuchas);
    QTest::keyClicks(nada->CmbSearch[0]->lineEdit(), QStringLiteral("tipo 00010"));
    QTest::keyClicks(nada->CmbSearch[0]->lineEdit(), QStringLiteral("q"));
    esperarTodas(*nada);
    EXPECT_EQ(codigoSeleccionado(*nada), QStringLiteral("10"));
    // The code column searched with its leading blanks ignored.
    QTest::keyClicks(nada->CmbSearch[1]->lineEdit(), QStringLiteral("4999"));
    EXPECT_EQ(codigoSeleccionado(*nada), QStringLiteral("4999"));
}

TEST_F(LecturaPorPartes, AClickWhileASearchStillLooksIsWhatEnterTakes) {
    auto w = cargar(kMuchas);
    w->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(w->QuedanFilas());
    const QRect tercera = w->ListView1->visualRect(w->modelo().index(2, 0));
    ASSERT_TRUE(tercera.isValid());
    // A quick operator: the text of a row far down, a click on the third row and Enter, all
    // before the reading reaches that row.
    QLineEdit* caja = w->CmbSearch[0]->lineEdit();
    for (const QChar letra : QStringLiteral("zor"))
        postearTecla(caja, Qt::Key(letra.toUpper().unicode()), letra);
    for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            w->ListView1->viewport(),
            new QMouseEvent(tipo, QPointF(tercera.center()),
                            w->ListView1->viewport()->mapToGlobal(QPointF(tercera.center())), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier));
    postearTecla(w->ListView1, Qt::Key_Return);
    atenderCola();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(platform::trimBlanks(w->ValorDevuelto.toText()), QStringLiteral("3"));
}

TEST_F(LecturaPorPartes, F5PressedTwiceLoadsEachRowOfTheNewConditionOnce) {
    auto w = cargar(kMuchas);
    w->show();
    QLineEdit* caja = w->CmbSearch[0]->lineEdit();
    for (const QChar letra : QStringLiteral("tipo 01"))
        postearTecla(caja, letra == u' ' ? Qt::Key_Space : Qt::Key(letra.toUpper().unicode()), letra);
    postearTecla(caja, Qt::Key_F5);
    postearTecla(caja, Qt::Key_F5);
    atenderCola();
    esperarTodas(*w);
    EXPECT_TRUE(w->SqlActual().contains(QStringLiteral("like 'tipo 01%'"))) << w->SqlActual().toStdString();
    ASSERT_EQ(w->modelo().filas(), 1000);
    for (int f = 0; f < 1000; ++f) {
        if (w->modelo().celda(f, 1).toInt() != 1000 + f) {
            ADD_FAILURE() << "row " << f << " holds code " << w->modelo().celda(f, 1).toStdString();
            break;
        }
    }
}

TEST_F(LecturaPorPartes, SortingMarkingAndCheckedRowsCoverEveryRow) {
    auto w = cargar(kMuchas, [](Lib_FrmCons3& v) {
        v.CheckBoxes = true;
        v.ValoresDefault = QStringLiteral("4999");
    });
    ASSERT_TRUE(w->QuedanFilas());
    QTest::mouseClick(w->CmdAceptar, Qt::LeftButton);
    QStringList valores;
    for (const QString& v : w->Valores)
        valores.append(platform::trimBlanks(v));
    EXPECT_EQ(valores, (QStringList{"4", "9", "49", "99", "499", "999", "4999"}))
        << "rows named by the default values are checked wherever they are";

    auto marcar = cargar(kMuchas, [](Lib_FrmCons3& v) { v.CheckBoxes = true; });
    QTest::mouseClick(marcar->CmdTodos, Qt::LeftButton);
    EXPECT_EQ(marcar->modelo().filas(), kFilas);
    EXPECT_TRUE(marcar->modelo().marcada(kFilas - 1));

    auto ordenar = cargar(kMuchas);
    ordenar->ColumnClick(0);
    EXPECT_EQ(ordenar->modelo().filas(), kFilas);
    EXPECT_EQ(ordenar->modelo().celda(0, 0), QStringLiteral("zorro final")) << "descending, every row";

    // A statement without ORDER BY is sorted by the list: it is read whole before it shows.
    auto sinOrden = cargar(QStringLiteral("SELECT codigo, descripcion FROM MUCHOS"));
    EXPECT_FALSE(sinOrden->QuedanFilas());
    EXPECT_EQ(sinOrden->modelo().filas(), kFilas);
    EXPECT_EQ(sinOrden->modelo().celda(kFilas - 1, 0), QStringLiteral("999")) << "sorted as text";
}

TEST_F(LecturaPorPartes, TheEngineWithCheckBoxesShowsEveryRowUnchecked) {
    Lib_ClsCons3 motor;
    motor.Checks = true;
    motor.CampoDevuelto = QStringLiteral("codigo");
    alMostrar([&](Lib_FrmCons3& w) {
        EXPECT_FALSE(w.QuedanFilas());
        EXPECT_EQ(w.modelo().filas(), kFilas);
        for (int f = 0; f < w.modelo().filas(); ++f)
            if (w.modelo().marcada(f))
                ADD_FAILURE() << "row " << f << " checked";
        return 0;
    });
    motor.ConsultaSearch(kMuchas, nullptr, {}, nullptr, nullptr, {}, false, QStringLiteral("4999"));
}

TEST_F(LecturaPorPartes, ANewConditionOrClosingStopsTheReadingAndFreesTheConnection) {
    auto w = cargar(kMuchas);
    ASSERT_TRUE(w->QuedanFilas());
    QTest::keyClicks(w->CmbSearch[0]->lineEdit(), QStringLiteral("zor"));
    QTest::keyClick(w->CmbSearch[0]->lineEdit(), Qt::Key_F5);
    esperarTodas(*w);
    ASSERT_EQ(w->modelo().filas(), 1);
    EXPECT_EQ(w->modelo().celda(0, 0), QStringLiteral("zorro final"));

    QTest::mouseClick(w->CmdNueva, Qt::LeftButton);
    ASSERT_TRUE(w->QuedanFilas());
    QTest::mouseClick(w->CmdCancelar, Qt::LeftButton);
    EXPECT_FALSE(w->QuedanFilas());
    const int leidas = w->modelo().filas();
    QTest::qWait(50);
    EXPECT_EQ(w->modelo().filas(), leidas) << "nothing read after the window closed";

    // The caller writes on the same connection right after.
    auto& db = data::gDB();
    QString sentencia = QStringLiteral("UPDATE MUCHOS SET descripcion = 'cambiada' WHERE codigo = '     1'");
    db.EjecutaConsultaSQL(sentencia);
    EXPECT_EQ(db.gCnn.Errors().Count(), 0);
    EXPECT_EQ(filas(QStringLiteral("SELECT descripcion FROM MUCHOS WHERE codigo = '     1'"))[0][0],
              QStringLiteral("cambiada"));
}

} // namespace
