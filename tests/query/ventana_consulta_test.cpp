// The list window "Consulta..." on real rows: loading, incremental search, accept and cancel,
// check boxes, F5 conditions, quantities, the shortage report, sorting, focus colours and the
// remembered column widths.
#include "base_consulta.h"

#include "platform/text_rules.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

using query::Lib_ClsCons3;
using query::Lib_FrmCons3;

namespace {

// Five suite rows sorted by descripcion on the server; the codes are blank-padded four-character
// texts such as "  10".
const QString kBrelkato =
    QStringLiteral("SELECT TOP 1000 descripcion,codigo FROM BRELKATO  ORDER BY descripcion");
// Five columns, so five search boxes. The alias [**Cantidad**] is the column UsaCantidades edits,
// read at zero-based cell index 2.
const QString kArticulos =
    QStringLiteral("SELECT IDARTICULO, DESCRIPCION, Cantidad AS [**Cantidad**], PUNTOPEDIDO, Stock "
                   "FROM VT_MA_ARTICULOS ORDER BY IDARTICULO");

// One test body, two databases: the embedded file and a PostgreSQL server.
class VentanaConsulta : public query_testing::BaseConsulta,
                        public ::testing::WithParamInterface<const char*> {
protected:
    // The database name under test, handed to BaseConsulta.
    std::string cualBase() const override { return GetParam(); }

    // First-column texts of the checked rows, in model order.
    static QStringList marcadas(Lib_FrmCons3& w) {
        QStringList textos;
        for (int f = 0; f < w.modelo().filas(); ++f)
            if (w.modelo().fila(f).marcada)
                textos.append(w.modelo().celda(f, 0));
        return textos;
    }
    // Real key events into the box's line edit, so the incremental search runs as when the
    // operator types.
    static void escribir(Lib_FrmCons3& w, int caja, const QString& texto) {
        QTest::keyClicks(w.CmbSearch[caja]->lineEdit(), texto);
    }
    // A missing selection shows as "<ninguna>" in failure messages instead of as an empty string.
    static QString seleccionada(Lib_FrmCons3& w) {
        const int f = w.filaSeleccionada();
        return f < 0 ? QStringLiteral("<ninguna>") : w.modelo().celda(f, 0);
    }
    // Header positions, visual rects, clicks and focus need an exposed window. A failed wait ends
    // only this helper, so the caller goes on.
    static void mostrar(Lib_FrmCons3& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // A window loaded directly with a statement, as the engine would prepare it.
    std::unique_ptr<Lib_FrmCons3> cargar(const QString& sql,
                                         std::function<void(Lib_FrmCons3&)> ajustes = {}) {
        auto w = std::make_unique<Lib_FrmCons3>();
        w->sql = sql;
        // OrdenarPorLwv is set only when the statement has no ORDER BY in any case, so the list
        // sorts itself just when the server does not. Cargar alone fills the model here, without
        // LeerTodo.
        w->OrdenarPorLwv = !sql.contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive);
        if (ajustes)
            ajustes(*w);
        w->Cargar();
        return w;
    }
};

TEST_P(VentanaConsulta, TypingSelectsAndEnterReturnsTheColumnAndTheFurtherOnes) {
    // The callback acts as the operator on the window the engine opens; what it returns is the
    // dialog result the engine gets back.
    Lib_ClsCons3 motor;
    motor.CampoDevuelto = QStringLiteral("codigo");
    QStringList columnas{QStringLiteral("descripcion")};
    alMostrar([&](Lib_FrmCons3& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Consulta..."));
        // The statement the engine prepares ends with one extra blank.
        EXPECT_EQ(w.sql, kBrelkato + u' ');
        EXPECT_EQ(w.TablaConsulta(), QStringLiteral("BRELKATO"));
        EXPECT_EQ(w.modelo().encabezados(),
                  (QStringList{QStringLiteral("descripcion"), QStringLiteral("codigo")}));
        EXPECT_EQ(columna(w, 0), (QStringList{"Acoplado", "Auto", "Camion", "Camioneta", "Moto"}));
        EXPECT_EQ(w.CmbSearch.size(), 2);
        // One box per column; box 1's Tag names the column it searches.
        EXPECT_EQ(w.CmbSearch[1]->property("Tag").toString(), QStringLiteral("codigo"));
        EXPECT_TRUE(w.ListView1->font().bold());
        EXPECT_EQ(w.ListView1->font().pointSize(), 10);
        // The incremental search matches the start of a value in either case. "camione" fits only
        // Camioneta, while "CAM" fits three rows, and Camion, the first of them in list order, is
        // selected.
        escribir(w, 0, QStringLiteral("camione"));
        EXPECT_EQ(seleccionada(w), QStringLiteral("Camioneta"));
        w.CmbSearch[0]->setEditText(QStringLiteral("CAM"));
        EXPECT_EQ(seleccionada(w), QStringLiteral("Camion")) << "the first row in list order wins";
        EXPECT_EQ(w.modelo().filas(), 5) << "rows are never hidden";
        w.CmbSearch[0]->setEditText(QStringLiteral("xyz"));
        EXPECT_EQ(seleccionada(w), QStringLiteral("Camion")) << "no match leaves the selection";
        // Return on the list accepts the row and hides the window.
        QTest::keyClick(w.ListView1, Qt::Key_Return);
        EXPECT_FALSE(w.isVisible());
        return w.result();
    });
    // ValorDevuelto takes the chosen row's CampoDevuelto value, padding included, and Valores
    // takes the values of the listed columns.
    motor.ConsultaSearch(QStringLiteral("BRELKATO"), &columnas);
    EXPECT_EQ(motor.ValorDevuelto.toText(), QStringLiteral("  10"));
    EXPECT_EQ(motor.Valores, QStringList{QStringLiteral("Camion")});
    EXPECT_TRUE(columnas.isEmpty()) << "the caller's list comes back emptied";
    EXPECT_TRUE(motor.CampoDevuelto.isEmpty());
    EXPECT_EQ(dialogos.pending(), 0u);
}

TEST_P(VentanaConsulta, NumericColumnSearchButtonAndDoubleClick) {
    Lib_ClsCons3 motor;
    motor.CampoDevuelto = QStringLiteral("codigo");
    alMostrar([&](Lib_FrmCons3& w) {
        // The codes are padded with blanks, yet "1" still matches. Acoplado "  12" comes before
        // Auto "   1" in list order, so it wins; "10" then fits Camion alone.
        escribir(w, 1, QStringLiteral("1"));
        EXPECT_EQ(seleccionada(w), QStringLiteral("Acoplado")) << "code 12 is the first starting with 1";
        escribir(w, 1, QStringLiteral("0"));
        EXPECT_EQ(seleccionada(w), QStringLiteral("Camion"));
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        return w.result();
    });
    motor.ConsultaSearch(QStringLiteral("BRELKATO"));
    EXPECT_EQ(motor.ValorDevuelto.toText(), QStringLiteral("  10"));

    // The previous ConsultaSearch cleared CampoDevuelto, so it is set again for the second
    // opening.
    motor.CampoDevuelto = QStringLiteral("codigo");
    alMostrar([&](Lib_FrmCons3& w) {
        mostrar(w);
        // Row 1 is Auto: press and release select it, and the double click accepts, giving "   1".
        const QRect fila = w.ListView1->visualRect(w.modelo().index(1, 0));
        QTest::mousePress(w.ListView1->viewport(), Qt::LeftButton, {}, fila.center());
        QTest::mouseRelease(w.ListView1->viewport(), Qt::LeftButton, {}, fila.center());
        QTest::mouseDClick(w.ListView1->viewport(), Qt::LeftButton, {}, fila.center());
        return w.result();
    });
    motor.ConsultaSearch(QStringLiteral("BRELKATO"));
    EXPECT_EQ(motor.ValorDevuelto.toText(), QStringLiteral("   1"));
}

TEST_P(VentanaConsulta, CancelAndAcceptWithoutASelectedRow) {
    Lib_ClsCons3 motor;
    // An old value that cancelling must replace with an empty one.
    motor.ValorDevuelto = platform::Value(QStringLiteral("anterior"));
    motor.CampoDevuelto = QStringLiteral("codigo");
    QStringList columnas{QStringLiteral("descripcion")};
    alMostrar([&](Lib_FrmCons3& w) {
        // With no row selected, Aceptar does nothing and the result stays Rejected.
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        EXPECT_EQ(w.result(), QDialog::Rejected) << "nothing selected: the window stays";
        // Typing selects Moto, but Cancel still returns nothing.
        escribir(w, 0, QStringLiteral("moto"));
        QTest::mouseClick(w.CmdCancelar, Qt::LeftButton);
        return w.result();
    });
    motor.ConsultaSearch(QStringLiteral("BRELKATO"), &columnas);
    EXPECT_EQ(motor.ValorDevuelto.toText(), QString());
    EXPECT_TRUE(motor.Valores.isEmpty());
    EXPECT_TRUE(columnas.isEmpty());
}

TEST_P(VentanaConsulta, CheckedRowsAreCollectedInListOrder) {
    Lib_ClsCons3 motor;
    // Checks turns on the check boxes for this one call.
    motor.Checks = true;
    motor.CampoDevuelto = QStringLiteral("codigo");
    alMostrar([&](Lib_FrmCons3& w) {
        EXPECT_TRUE(marcadas(w).isEmpty()) << "the engine clears the marks the default values set";
        QTest::mouseClick(w.CmdTodos, Qt::LeftButton);
        EXPECT_EQ(marcadas(w).size(), 5);
        escribir(w, 0, QStringLiteral("auto"));
        w.ListView1->setFocus();
        QTest::keyClick(w.ListView1, Qt::Key_Space);
        EXPECT_EQ(marcadas(w), (QStringList{"Acoplado", "Camion", "Camioneta", "Moto"}));
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        return w.result();
    });
    // The last argument passes the default values "1,10".
    motor.ConsultaSearch(QStringLiteral("BRELKATO"), nullptr, {}, nullptr, nullptr, {}, false,
                         QStringLiteral("1,10"));
    // With checks, Valores holds the codigo of each checked row in list order (Acoplado 12, Camion
    // 10, Camioneta 2, Moto 20), and ValorDevuelto stays empty.
    EXPECT_EQ(motor.Valores, (QStringList{"  12", "  10", "   2", "  20"}));
    EXPECT_EQ(motor.ValorDevuelto.toText(), QString());
    EXPECT_FALSE(motor.Checks) << "a one-shot setting";
}

TEST_P(VentanaConsulta, DefaultValuesCheckRowsAndTheWideningMarkerChecksNone) {
    auto w = cargar(kBrelkato, [](Lib_FrmCons3& v) {
        v.CheckBoxes = true;
        v.CampoDevuelto = QStringLiteral("codigo");
        // Default values are compared with the CampoDevuelto column regardless of padding: "1" and
        // "10" check Auto ("   1") and Camion ("  10").
        v.ValoresDefault = QStringLiteral("1,10");
    });
    EXPECT_EQ(marcadas(*w), (QStringList{"Auto", "Camion"}));
    const int normal = w->ListView1->header()->sectionSize(1);

    auto ancha = cargar(kBrelkato, [](Lib_FrmCons3& v) {
        v.CheckBoxes = true;
        v.CampoDevuelto = QStringLiteral("codigo");
        // A value starting with @ checks no row. Here it makes codigo as wide as 14 X characters
        // in the window font, wider than the computed width, which holds at least 4.
        v.ValoresDefault = QStringLiteral("@10");
    });
    EXPECT_TRUE(marcadas(*ancha).isEmpty());
    const QFontMetrics medida(ancha->font());
    EXPECT_GE(normal, medida.horizontalAdvance(QStringLiteral("XXXX")));
    EXPECT_EQ(ancha->ListView1->header()->sectionSize(1), medida.horizontalAdvance(QString(14, u'X')));
    EXPECT_GT(ancha->ListView1->header()->sectionSize(1), normal);
}

TEST_P(VentanaConsulta, F5AddsConditionsThatAccumulate) {
    auto w = cargar(kBrelkato, [](Lib_FrmCons3& v) { v.CfgUsaConsultaLIKE = true; });
    // With CfgUsaConsultaLIKE each blank becomes % and % wraps the text, so "ca mi" gives
    // '%ca%mi%', placed with where before ORDER BY.
    escribir(*w, 0, QStringLiteral("ca mi"));
    QTest::keyClick(w->CmbSearch[0]->lineEdit(), Qt::Key_F5);
    const QString primera = QStringLiteral("SELECT TOP 1000 descripcion,codigo FROM BRELKATO   where "
                                           "descripcion like '%ca%mi%' ORDER BY descripcion ");
    // SqlActual carries one more trailing blank, and the box is emptied for the next condition.
    EXPECT_EQ(w->SqlActual(), primera + u' ');
    EXPECT_EQ(columna(*w, 0), (QStringList{"Camion", "Camioneta"}));
    EXPECT_TRUE(w->CmbSearch[0]->currentText().isEmpty());

    // A second F5, from box 1, adds an and-condition on codigo: '%1%' keeps Camion ("  10") but
    // not Camioneta ("   2").
    escribir(*w, 1, QStringLiteral("1"));
    QTest::keyClick(w->CmbSearch[1]->lineEdit(), Qt::Key_F5);
    EXPECT_EQ(w->sql,
              QStringLiteral("SELECT TOP 1000 descripcion,codigo FROM BRELKATO   where descripcion like "
                             "'%ca%mi%'  and codigo like '%1%' ORDER BY descripcion   "));
    EXPECT_EQ(columna(*w, 0), QStringList{"Camion"});

    // Nueva drops every condition: SqlOriginal is the first statement with its trailing blank, and
    // all five rows return.
    QTest::mouseClick(w->CmdNueva, Qt::LeftButton);
    EXPECT_EQ(w->SqlOriginal(), kBrelkato + u' ');
    EXPECT_TRUE(w->sql.startsWith(w->SqlOriginal())) << "the first statement again";
    EXPECT_EQ(w->modelo().filas(), 5);
}

TEST_P(VentanaConsulta, F5WithoutContainsSearchIsAStartsWithSearch) {
    auto w = cargar(kBrelkato);
    QLineEdit* caja = w->CmbSearch[0]->lineEdit();
    // Without the contains search only a trailing % is added, and * stands for %: "c*n" gives
    // 'c%n%', which matches Camion and Camioneta.
    escribir(*w, 0, QStringLiteral("c*n"));
    QTest::keyClick(caja, Qt::Key_F5);
    EXPECT_TRUE(w->sql.contains(QStringLiteral("  where descripcion like 'c%n%' ORDER BY descripcion")))
        << w->sql.toStdString();
    EXPECT_EQ(columna(*w, 0), (QStringList{"Camion", "Camioneta"}));

    // An apostrophe typed in the box is doubled, so it cannot end the text early.
    ejecutar(QStringLiteral("INSERT INTO BRELKATO VALUES ('  30', 'O''Brien');"));
    // The box was emptied, but the earlier condition stays, so this one joins it with and.
    escribir(*w, 0, QStringLiteral("o'b"));
    QTest::keyClick(caja, Qt::Key_F5);
    EXPECT_TRUE(w->sql.contains(QStringLiteral("and descripcion like 'o''b%' ORDER BY")))
        << w->sql.toStdString();
    EXPECT_EQ(columna(*w, 0), QStringList{}) << "both conditions hold for no row";
    // After Nueva the condition stands alone and finds O'Brien, so F5 also reads rows inserted
    // after the window was loaded.
    QTest::mouseClick(w->CmdNueva, Qt::LeftButton);
    escribir(*w, 0, QStringLiteral("o'b"));
    QTest::keyClick(caja, Qt::Key_F5);
    EXPECT_EQ(columna(*w, 0), QStringList{"O'Brien"});
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_P(VentanaConsulta, QuantitiesWithInsertShiftInsertAndDelete) {
    auto w = cargar(kArticulos, [](Lib_FrmCons3& v) {
        v.UsaCantidades = true;
        v.CheckBoxes = true;
    });
    // IndiceColumna ignores blanks and case and counts from 1: it returns 3 for the column that
    // celda reads at index 2.
    ASSERT_EQ(w->IndiceColumna(QStringLiteral(" **cantidad** ")), 3);
    w->ListView1->setFocus();
    // "A2" selects row 1, the row the cell checks below read.
    escribir(*w, 0, QStringLiteral("A2"));
    // Delete on a zero quantity leaves "0.00" as read and the row unchecked.
    QTest::keyClick(w->ListView1, Qt::Key_Delete);
    EXPECT_EQ(w->modelo().celda(1, 2), QStringLiteral("0.00"));
    EXPECT_FALSE(w->modelo().fila(1).marcada);
    // Insert adds one and checks the row, writing one decimal with a comma: 0 becomes "1,0", then
    // "2,0".
    QTest::keyClick(w->ListView1, Qt::Key_Insert);
    EXPECT_EQ(w->modelo().celda(1, 2), QStringLiteral("1,0"));
    EXPECT_TRUE(w->modelo().fila(1).marcada);
    QTest::keyClick(w->ListView1, Qt::Key_Insert);
    EXPECT_EQ(w->modelo().celda(1, 2), QStringLiteral("2,0"));

    // Shift+Insert asks for the quantity with this text and title; "2,5" is written with two
    // decimals as "2,50".
    dialogos.answerInput(QStringLiteral("2,5"));
    QTest::keyClick(w->ListView1, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(dialogos.last().text, QStringLiteral("Ingrese la Cantidad del Articulo..."));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Carga de Datos"));
    EXPECT_EQ(w->modelo().celda(1, 2), QStringLiteral("2,50"));
    // A cancelled prompt sets the quantity to "0,00" and keeps the row checked.
    dialogos.answerInput(std::nullopt);
    QTest::keyClick(w->ListView1, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(w->modelo().celda(1, 2), QStringLiteral("0,00"));
    EXPECT_TRUE(w->modelo().fila(1).marcada);
}

TEST_P(VentanaConsulta, F12ReportsAShortageOfTheSelectedArticle) {
    auto w = cargar(kArticulos);
    // Typing "a3" selects article A3, whose code and description make up the question.
    escribir(*w, 0, QStringLiteral("a3"));
    // With No, nothing is inserted into V_MV_FALTANTES.
    dialogos.answerMessage(platform::answer::No);
    QTest::keyClick(w->ListView1, Qt::Key_F12);
    EXPECT_EQ(dialogos.last().text,
              QStringLiteral("Desea informar el articulo A3 Correa\r\ncomo un faltante de stock?"));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Atención!"));
    EXPECT_EQ(dialogos.last().icon, platform::Icon::Question);
    EXPECT_EQ(dialogos.last().buttons, platform::Buttons::YesNo);
    EXPECT_TRUE(filas(QStringLiteral("SELECT * FROM V_MV_FALTANTES")).empty());

    dialogos.answerMessage(platform::answer::Yes);
    // F12 also works from the search box. With Yes, one row is stored: the code padded to 25
    // characters (23 blanks and "A3"), the description, the user and a time.
    QTest::keyClick(w->CmbSearch[0]->lineEdit(), Qt::Key_F12);
    const auto faltantes =
        filas(QStringLiteral("SELECT IdArticulo, Descripcion, Usuario, FechaHora FROM V_MV_FALTANTES"));
    ASSERT_EQ(faltantes.size(), 1u);
    EXPECT_EQ(faltantes[0][0], QString(23, u' ') + QStringLiteral("A3"));
    EXPECT_EQ(faltantes[0][1], QStringLiteral("Correa"));
    EXPECT_EQ(faltantes[0][2], QStringLiteral("OPERADOR"));
    EXPECT_FALSE(faltantes[0][3].isEmpty());

    // On a list that is not of articles, F12 opens no question, so only the two earlier messages
    // were shown.
    auto otra = cargar(kBrelkato);
    escribir(*otra, 0, QStringLiteral("auto"));
    QTest::keyClick(otra->ListView1, Qt::Key_F12);
    EXPECT_EQ(dialogos.shown().size(), 2u) << "only article lists report shortages";
}

// The shortage report whose insert fails (here its table is gone) does not pass for done: the
// failure reaches the common error dialog, whose Reintentar sends the statement again.
TEST_P(VentanaConsulta, F12sFailedInsertReachesTheErrorDialog) {
    // temp and tmp are saved and pointed at the test folder, where DVERR.LOG is read later. At the
    // end they are restored, or unset if they were absent.
    const QByteArray temp = qgetenv("temp");
    const QByteArray tmp = qgetenv("tmp");
    qputenv("temp", carpeta.path().toUtf8());
    qputenv("tmp", carpeta.path().toUtf8());
    auto w = cargar(kArticulos);
    // Dropping the table after the load makes the insert fail while the list still shows the
    // article.
    ejecutar(QStringLiteral("DROP TABLE V_MV_FALTANTES"));
    escribir(*w, 0, QStringLiteral("a3"));
    // The answers are used in order: Yes to the question, Reintentar to the first error so the
    // insert runs again, then Ignore to the second error.
    dialogos.answerMessage(platform::answer::Yes);
    dialogos.answerMessage(platform::answer::Retry);
    dialogos.answerMessage(platform::answer::Ignore);
    QTest::keyClick(w->ListView1, Qt::Key_F12);
    ASSERT_EQ(dialogos.shown().size(), 3u) << "the question, the error, the error again after Reintentar";
    // Entries 1 and 2 are the two error dialogs, and both must look the same.
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& error = dialogos.shown()[i];
        EXPECT_TRUE(error.text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (")))
            << error.text.toStdString();
        EXPECT_TRUE(error.text.contains(QStringLiteral("v_mv_faltantes"), Qt::CaseInsensitive))
            << error.text.toStdString();
        EXPECT_TRUE(error.title.contains(QStringLiteral(" - InformarFaltante Aviso al operador!!! - 2 ")))
            << error.title.toStdString();
        EXPECT_EQ(error.buttons, platform::Buttons::AbortRetryIgnore);
    }
    QFile log(carpeta.file(QStringLiteral("DVERR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // One log entry per failure: the first try and the retry.
    EXPECT_EQ(log.readAll().count("InformarFaltante"), 2) << "each failure is logged";
    EXPECT_EQ(dialogos.pending(), 0u);
    for (const auto& [variable, valor] : {std::pair{"temp", temp}, std::pair{"tmp", tmp}})
        valor.isNull() ? qunsetenv(variable) : qputenv(variable, valor);
}

TEST_P(VentanaConsulta, StockColoursOfArticleRows) {
    // The expectations below pair 255 with red, 65280 with green and 16711680 with blue.
    configurar(QStringLiteral("Stk_Nivel1"), QStringLiteral("255"));
    configurar(QStringLiteral("Stk_Nivel2"), QStringLiteral("65280"));
    configurar(QStringLiteral("Stk_Nivel3"), QStringLiteral("16711680"));
    configurar(QStringLiteral("MostrarStockenConsultas"), QStringLiteral("SI"));
    Lib_ClsCons3 motor;
    alMostrar([&](Lib_FrmCons3& w) {
        // Reads the colour of column 1. Rows 0 to 2 take the three configured colours in order,
        // row 3 takes none, and row 0 is also bold.
        auto color = [&](int fila) { return w.modelo().data(w.modelo().index(fila, 1), Qt::ForegroundRole); };
        EXPECT_EQ(color(0).value<QColor>(), QColor(255, 0, 0));
        EXPECT_EQ(color(1).value<QColor>(), QColor(0, 255, 0));
        EXPECT_EQ(color(2).value<QColor>(), QColor(0, 0, 255));
        EXPECT_FALSE(color(3).isValid()) << "a level without a key is not coloured";
        EXPECT_TRUE(w.modelo().fila(0).negrita);
        // The returned value becomes the engine's result; nothing here checks it.
        return 0;
    });
    motor.ConsultaSearch(kArticulos);
}

TEST_P(VentanaConsulta, SortingFlipsAndAStatementOrderIsKept) {
    // There is no ORDER BY, so OrdenarPorLwv is set and the list sorts by its first column itself.
    auto w = cargar(QStringLiteral("SELECT descripcion, codigo FROM BRELKATO"));
    EXPECT_EQ(columna(*w, 0), (QStringList{"Acoplado", "Auto", "Camion", "Camioneta", "Moto"}));
    mostrar(*w);
    QHeaderView* encabezado = w->ListView1->header();
    // A point 5 pixels into the second header section. The first click sorts codigo descending,
    // the second ascending.
    const QPoint segunda(encabezado->sectionViewportPosition(1) + 5, encabezado->height() / 2);
    QTest::mouseClick(encabezado->viewport(), Qt::LeftButton, {}, segunda);
    EXPECT_EQ(columna(*w, 1), (QStringList{"  20", "  12", "  10", "   2", "   1"}));
    QTest::mouseClick(encabezado->viewport(), Qt::LeftButton, {}, segunda);
    EXPECT_EQ(columna(*w, 1), (QStringList{"   1", "   2", "  10", "  12", "  20"}));

    // With ORDER BY the server's order is kept: codes 20, 12, 10, 2, 1.
    auto ordenada = cargar(QStringLiteral("SELECT descripcion, codigo FROM BRELKATO ORDER BY codigo DESC"));
    EXPECT_EQ(columna(*ordenada, 0), (QStringList{"Moto", "Acoplado", "Camion", "Camioneta", "Auto"}));
}

TEST_P(VentanaConsulta, FocusColoursAndTypingInTheList) {
    auto w = cargar(kBrelkato);
    mostrar(*w);
    // Focus in box 1 makes it the search box (IndiceBusqueda 1) and paints it cyan. Down hands
    // focus to the list and paints the box white again.
    w->CmbSearch[1]->lineEdit()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->IndiceBusqueda(), 1);
    EXPECT_EQ(w->CmbSearch[1]->lineEdit()->palette().color(QPalette::Base), QColor(0, 255, 255));
    QTest::keyClick(w->CmbSearch[1]->lineEdit(), Qt::Key_Down);
    EXPECT_TRUE(w->ListView1->hasFocus());
    EXPECT_EQ(w->CmbSearch[1]->lineEdit()->palette().color(QPalette::Base), QColor(255, 255, 255));
    // A key typed in the list goes to the current box: "2" selects Camioneta ("   2"), and focus
    // returns to that box.
    QTest::keyClicks(w->ListView1, QStringLiteral("2"));
    EXPECT_EQ(w->CmbSearch[1]->currentText(), QStringLiteral("2"));
    EXPECT_EQ(seleccionada(*w), QStringLiteral("Camioneta"));
    EXPECT_TRUE(w->CmbSearch[1]->lineEdit()->hasFocus());
}

TEST_P(VentanaConsulta, RememberedWidthsAreReadAndRewrittenOneLinePerTable) {
    // The width the window computes for codigo when no remembered width applies.
    const int calculado = cargar(kBrelkato)->ListView1->header()->sectionSize(1);
    const QString archivo = carpeta.file(QStringLiteral("CONSULTASLEN.DVN"));
    // One line per table: the quoted name, then widths, each closed by |.
    platform::writeTextLines(archivo, {QStringLiteral("\"OTRA\",\"100|200|\""),
                                       QStringLiteral("\"BRELKATO\",\"1440|\""),
                                       QStringLiteral("\"V_TA_RUBROS\",\"300|\"")});
    // BRELKATO's 1440 goes through aPixeles for column 0; column 1 has no stored width and keeps
    // the computed one.
    auto w = cargar(kBrelkato);
    EXPECT_EQ(w->ListView1->header()->sectionSize(0), w->aPixeles(1440));
    EXPECT_EQ(w->ListView1->header()->sectionSize(1), calculado) << "a missing width leaves the computed one";

    // With GrabarCfg, Descargar rewrites the file: the other tables' lines keep their order, and
    // BRELKATO's line moves to the end with both widths.
    w->ListView1->header()->resizeSection(1, w->aPixeles(720));
    w->GrabarCfg = true;
    w->Descargar();
    const QStringList lineas = platform::readTextLines(archivo);
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[0], QStringLiteral("\"OTRA\",\"100|200|\""));
    EXPECT_EQ(lineas[1], QStringLiteral("\"V_TA_RUBROS\",\"300|\""));
    const QStringList campos = platform::splitCommaFields(lineas[2]);
    ASSERT_EQ(campos.size(), 2);
    EXPECT_EQ(campos[0], QStringLiteral("BRELKATO"));
    // The trailing | leaves an empty last piece, so two widths give three pieces.
    const QStringList anchos = campos[1].split(u'|');
    ASSERT_EQ(anchos.size(), 3);
    // The tolerance is 1440 divided by the logical dpi, one pixel in the stored unit, so rounding
    // to whole pixels passes.
    EXPECT_NEAR(anchos[0].toDouble(), 1440, 1440.0 / w->logicalDpiX());
    EXPECT_NEAR(anchos[1].toDouble(), 720, 1440.0 / w->logicalDpiX());
    EXPECT_TRUE(anchos[2].isEmpty());
    // No work file CONSULTASLEN.AUX is left behind.
    EXPECT_FALSE(QFile::exists(carpeta.file(QStringLiteral("CONSULTASLEN.AUX"))));

    // Another load and unload replaces BRELKATO's line instead of adding one.
    w->Cargar();
    w->Descargar();
    EXPECT_EQ(platform::readTextLines(archivo).size(), 3) << "still one line for the table";
}

TEST_P(VentanaConsulta, WidthsFileIsCreatedWhenMissing) {
    // With no file in the folder, unloading creates one holding the table's line alone.
    auto w = cargar(kBrelkato, [](Lib_FrmCons3& v) { v.GrabarCfg = true; });
    w->Descargar();
    const QStringList lineas = platform::readTextLines(carpeta.file(QStringLiteral("CONSULTASLEN.DVN")));
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("\"BRELKATO\",\"")));
}

} // namespace

namespace {

TEST_P(VentanaConsulta, TheKeyIsTypedIntoTheFirstSearchBox) {
    Lib_ClsCons3 motor;
    motor.CampoDevuelto = QStringLiteral("codigo");
    alMostrar([&](Lib_FrmCons3& w) {
        // The third argument is typed into the first box before the window appears, so Moto is
        // already selected, and Return gives "  20".
        EXPECT_EQ(w.CmbSearch[0]->currentText(), QStringLiteral("mot"));
        EXPECT_EQ(seleccionada(w), QStringLiteral("Moto"));
        QTest::keyClick(w.ListView1, Qt::Key_Return);
        return w.result();
    });
    motor.ConsultaSearch(QStringLiteral("BRELKATO"), nullptr, QStringLiteral("mot"));
    EXPECT_EQ(motor.ValorDevuelto.toText(), QStringLiteral("  20"));
}

TEST_P(VentanaConsulta, NuevoStartsTheMaintenanceProgramOfTheTable) {
    struct Caso {
        QString sql;
        QString programa;
        QString parametro;
    };
    // Each table maps to a maintenance program and a parameter: BRELKATO opens tablas_generales
    // with its own name, and VT_PROVEEDORES opens clientes_proveedores with 0.
    const std::vector<Caso> casos = {
        {kBrelkato, QStringLiteral("tablas_generales"), QStringLiteral("BRELKATO")},
        {QStringLiteral("SELECT RAZON_SOCIAL, CODIGO FROM VT_PROVEEDORES"),
         QStringLiteral("clientes_proveedores"), QStringLiteral("0")},
    };
    // The view gives the second statement something to load.
    ejecutar(QStringLiteral("CREATE VIEW VT_PROVEEDORES AS SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES;"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.programa.toStdString());
        const QString salida = carpeta.file(caso.programa + QStringLiteral(".salida"));
        const QString programa = carpeta.file(caso.programa);
        QFile guion(programa);
        ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
        // The script writes its first argument to a .tmp file and renames it, so the output file
        // exists only once it is complete.
        guion.write(
            QStringLiteral("#!/bin/sh\necho \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(salida).toUtf8());
        guion.close();
        // The owner must be able to run the script.
        guion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto w = cargar(caso.sql);
        QTest::mouseClick(w->CmdNuevo, Qt::LeftButton);
        // The program runs apart from the window, so the test polls for up to 5 seconds for its
        // output.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(salida); }, 5000));
        const QString linea = platform::readAllText(salida);
        // The argument carries @ParametroAdicional= followed by the table's parameter and a
        // semicolon.
        EXPECT_TRUE(linea.contains(QStringLiteral("@ParametroAdicional=") + caso.parametro + u';'))
            << linea.toStdString();
    }
    EXPECT_TRUE(dialogos.shown().empty());
}

} // namespace

namespace {

TEST_P(VentanaConsulta, SearchBoxesStayOverTheirColumns) {
    auto w = cargar(kArticulos);
    mostrar(*w);
    QHeaderView* encabezado = w->ListView1->header();
    auto alineadas = [&] {
        for (int i = 0; i < w->CmbSearch.size(); ++i) {
            SCOPED_TRACE(i);
            // Box i's left edge and column i's start, both in window coordinates. The expected
            // edge is the column start, less the viewport's offset, plus the frame width.
            const QPoint izquierda = w->CmbSearch[i]->mapTo(w.get(), QPoint(0, 0));
            const QPoint columna =
                w->ListView1->viewport()->mapTo(w.get(), QPoint(encabezado->sectionViewportPosition(i), 0));
            const int inicio = columna.x() - w->ListView1->viewport()->x() + w->ListView1->frameWidth();
            EXPECT_EQ(izquierda.x(), inicio);
            // What the operator sees: each box inside its own column, short of the next one, and
            // wide enough to type in.
            EXPECT_LE(izquierda.x() + w->CmbSearch[i]->width(), inicio + encabezado->sectionSize(i));
            // At least 8 pixels, or the column's whole width when the column is narrower.
            EXPECT_GE(w->CmbSearch[i]->width(), std::min(8, encabezado->sectionSize(i)));
        }
    };
    ASSERT_EQ(w->CmbSearch.size(), 5);
    alineadas();
    // Checked again after widening column 0 by 200 pixels, and after narrowing the window to 200
    // pixels and scrolling fully right.
    encabezado->resizeSection(0, encabezado->sectionSize(0) + 200);
    alineadas();
    w->resize(200, w->height());
    QApplication::processEvents();
    w->ListView1->horizontalScrollBar()->setValue(w->ListView1->horizontalScrollBar()->maximum());
    alineadas();
}

} // namespace

namespace {

// What the operator meets on opening the list: typing goes to the first search box at once, no
// button catches a blank or Enter, and every column shows its header and its values whole.
TEST_P(VentanaConsulta, TypingRightAfterOpeningNarrowsAndNoButtonCatchesBlankOrEnter) {
    // CampoDevuelto is set so that the accept at the end returns a code.
    auto w = cargar(kBrelkato, [](Lib_FrmCons3& v) { v.CampoDevuelto = QStringLiteral("codigo"); });
    int nuevo = 0;
    // Counts presses of Nuevo, so a key that clicks it by mistake shows up.
    QObject::connect(w->CmdNuevo, &QPushButton::clicked, [&] { ++nuevo; });
    mostrar(*w);
    // Keys sent to the window handle reach the focus widget only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_TRUE(w->CmbSearch[0]->hasFocus() || w->CmbSearch[0]->lineEdit()->hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    for (QPushButton* boton : w->findChildren<QPushButton*>()) {
        SCOPED_TRACE(boton->text().toStdString());
        // No button is default or autoDefault, so Enter reaches the list instead of a button.
        EXPECT_FALSE(boton->isDefault());
        EXPECT_FALSE(boton->autoDefault());
    }
    // Real key events, delivered wherever the focus is: "Camion cisterna" typed as an operator would.
    auto teclear = [&](const QString& texto) {
        // Each character goes to the window, not to a widget, so whatever holds focus receives it.
        for (const QChar letra : texto)
            QTest::keyClick(w->windowHandle(), letra.toLatin1());
    };
    teclear(QStringLiteral("cam"));
    EXPECT_EQ(w->CmbSearch[0]->currentText(), QStringLiteral("cam"));
    EXPECT_EQ(seleccionada(*w), QStringLiteral("Camion"));
    // "cam c" matches no row, so Camion stays selected.
    teclear(QStringLiteral(" c"));
    EXPECT_EQ(nuevo, 0) << "a blank must not press N&uevo";
    EXPECT_EQ(w->CmbSearch[0]->currentText(), QStringLiteral("cam c"));
    EXPECT_EQ(seleccionada(*w), QStringLiteral("Camion")) << "no match keeps the row";
    // Two backspaces remove " c", leaving "cam".
    QTest::keyClick(w->windowHandle(), Qt::Key_Backspace);
    QTest::keyClick(w->windowHandle(), Qt::Key_Backspace);

    // A click on a button leaves the focus where the operator types.
    QTest::mouseClick(w->CmdTodos, Qt::LeftButton);
    teclear(QStringLiteral("i"));
    EXPECT_EQ(w->CmbSearch[0]->currentText(), QStringLiteral("cami"));
    EXPECT_EQ(nuevo, 0);

    // Enter accepts the selected Camion, so ValorDevuelto is "  10".
    QTest::keyClick(w->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->ValorDevuelto.toText(), QStringLiteral("  10"));
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_P(VentanaConsulta, EveryColumnShowsItsHeaderAndItsValuesWhole) {
    // A long description makes the first column's values wider than its header.
    ejecutar(
        QStringLiteral("INSERT INTO BRELKATO VALUES ('1234', 'Semirremolque con carroceria de aluminio');"));
    for (const QString& sql : {kBrelkato, kArticulos}) {
        SCOPED_TRACE(sql.toStdString());
        auto w = cargar(sql);
        mostrar(*w);
        QHeaderView* encabezado = w->ListView1->header();
        for (int i = 0; i < w->modelo().columnCount(); ++i) {
            SCOPED_TRACE(w->modelo().encabezados()[i].toStdString());
            EXPECT_GE(encabezado->sectionSize(i), encabezado->sectionSizeHint(i)) << "the header is cut";
            const QAbstractItemView* lista = w->ListView1;
            // Each column is at least as wide as both its header's and its values' size hints.
            EXPECT_GE(encabezado->sectionSize(i), lista->sizeHintForColumn(i)) << "a value is cut";
            // The search box above keeps room for what is typed, beside its arrow.
            QLineEdit* caja = w->CmbSearch[i]->lineEdit();
            // The box must fit the widest first four characters of any trimmed value in its
            // column.
            int masAncho = 0;
            for (int f = 0; f < w->modelo().filas(); ++f)
                masAncho = std::max(masAncho, caja->fontMetrics().horizontalAdvance(
                                                  platform::trimBlanks(w->modelo().celda(f, i)).left(4)));
            EXPECT_GE(caja->width(), masAncho);
        }
    }
}

} // namespace

// One instance per database name, named after it.
INSTANTIATE_TEST_SUITE_P(Bases, VentanaConsulta, ::testing::ValuesIn(ventana_testing::basesDeVentana),
                         [](const auto& info) { return std::string(info.param); });
