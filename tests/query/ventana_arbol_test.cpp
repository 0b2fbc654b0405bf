// The tree window "Consulta..." on real rows: the automatic and the family trees, check marks
// down a branch, the search box, F5 conditions, accept by the returned column, cancel, the
// builders' errors, and the engine's tree request.
#include "base_consulta.h"

#include "query/arbol_consulta.h"
#include "query/lib_frm_cons3_tree.h"

#include "platform/error_styles.h"
#include "platform/text_rules.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using query::ArbolConsulta;
using query::Lib_ClsCons3;
using query::Lib_FrmCons3Tree;

namespace {

// Ordering by orden returns ARBOL's rows in the order filas() inserted them. That order shapes the
// automatic tree, because each parent is looked for among the codes already added.
const QString kArbol = QStringLiteral("SELECT codigo, descripcion FROM ARBOL ORDER BY orden");
// The family tree: any statement over the view.
const QString kFamilias = QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS");
// The same codes as a tree of prefixes.
const QString kCodigosFamilia =
    QStringLiteral("SELECT IdFamilia, Descripcion FROM TA_FAMILIAS ORDER BY IdFamilia");

// Families: 01 > 0101 > 010101, 01 > 0102, 02 > 0201.
constexpr const char* kDatos = R"sql(
CREATE TABLE ARBOL (orden int, codigo varchar(10), descripcion varchar(30));
INSERT INTO TA_FAMILIAS VALUES ('01', 'Limpieza'), ('0101', 'Detergentes'), ('010101', 'En polvo'),
                               ('0102', 'Lavandina'), ('02', 'Bebidas'), ('0201', 'Gaseosas');
INSERT INTO MA_POSICIONES VALUES ('P01', 'Arancel general'), ('P0101', 'Repuestos');
INSERT INTO TA_CCOSTO VALUES ('CC01', 'Administracion'), ('CC0101', 'Compras');
INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, Confidencial) VALUES ('1101', 'Caja', 0);
)sql";

// One test body, two databases: the embedded file and a PostgreSQL server.
class VentanaArbol : public query_testing::BaseConsulta, public ::testing::WithParamInterface<const char*> {
protected:
    // The test parameter names the database the base sets up for this instance.
    std::string cualBase() const override { return GetParam(); }

    void SetUp() override {
        BaseConsulta::SetUp();
        // After a failed or skipped base set-up, no data is written.
        if (HasFatalFailure() || IsSkipped())
            return;
        QString datos = QString::fromUtf8(kDatos);
        if (enServidor()) // the flag is a boolean column there
            datos.replace(QStringLiteral("'Caja', 0)"), QStringLiteral("'Caja', false)"));
        ejecutar(datos);
    }

    // The rows of ARBOL, in this order.
    void filas(const std::vector<std::pair<QString, QString>>& codigos) {
        // The table is emptied first, and orden is numbered 1, 2, 3… in list order, so kArbol
        // reads the rows back as listed. Apostrophes in descriptions are doubled for the SQL
        // literal.
        QString sql = QStringLiteral("DELETE FROM ARBOL;");
        int orden = 0;
        for (const auto& [codigo, descripcion] : codigos)
            sql += QStringLiteral("INSERT INTO ARBOL VALUES (%1, '%2', '%3');")
                       .arg(++orden)
                       .arg(codigo, platform::doubleApostrophes(descripcion));
        ejecutar(sql);
    }
    // Each code gets the description "Nodo " + code, so "0101" appears in the tree as "0101 - Nodo
    // 0101".
    void filas(const QStringList& codigos) {
        std::vector<std::pair<QString, QString>> pares;
        for (const QString& c : codigos)
            pares.emplace_back(c, QStringLiteral("Nodo ") + c);
        filas(pares);
    }

    // Whether the SQLite provider runs the family tree's statement. It does not yet: for
    // "TOP 100 PERCENT" it copies the select before the inner "TOP 1" is rewritten, and SQLite
    // refuses the copy. The family builder's tests wait for it.
    static std::unique_ptr<Lib_FrmCons3Tree> cargar(const QString& sql, bool casillas = false) {
        // The window is loaded but not shown. Tests that use keys, focus or the mouse call mostrar
        // first.
        auto w = std::make_unique<Lib_FrmCons3Tree>();
        w->sql = sql;
        w->CheckBoxes = casillas;
        w->Cargar();
        return w;
    }
    static void mostrar(Lib_FrmCons3Tree& w) {
        w.show();
        w.activateWindow();
        // Keys and clicks need the window exposed, so the wait is asserted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }

    // Each node of the view, in node order, as "code:parent code" (the root's code is empty).
    static QStringList padres(const Lib_FrmCons3Tree& w) {
        QStringList lineas;
        // Node keys are "A" + code, and the parent's key without its "A" gives the parent's code.
        // So 0101 under 01 yields "0101:01", and a node directly under the root, whose key is "A",
        // yields "01:". The root has no valid parent and adds no line.
        for (const ArbolConsulta::Nodo& nodo : w.arbol().Nodos()) {
            const QModelIndex indice = w.Nodo(nodo.Key());
            // A node the view lacks still adds a marked line, so the mismatch shows in the
            // comparison.
            if (!indice.isValid())
                lineas.append(nodo.Key() + QStringLiteral(":<no node in the view>"));
            else if (indice.parent().isValid())
                lineas.append(nodo.Codigo + u':' + w.Clave(indice.parent()).mid(1));
        }
        return lineas;
    }
    // The codes of the checked nodes, in node order.
    static QStringList marcados(const Lib_FrmCons3Tree& w) {
        QStringList codigos;
        for (const ArbolConsulta::Nodo& nodo : w.arbol().Nodos())
            if (w.Nodo(nodo.Key()).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                codigos.append(nodo.Codigo);
        return codigos;
    }
    static QString texto(const Lib_FrmCons3Tree& w, const QString& codigo) {
        const QModelIndex nodo = w.Nodo(QStringLiteral("A") + codigo);
        return nodo.isValid() ? nodo.data().toString() : QStringLiteral("<no node>");
    }
    // The root is the model's only top-level row.
    static QModelIndex raiz(const Lib_FrmCons3Tree& w) { return w.TreeV->model()->index(0, 0); }
    static QString elegido(const Lib_FrmCons3Tree& w) {
        return w.TreeV->currentIndex().isValid() ? w.TreeV->currentIndex().data().toString()
                                                 : QStringLiteral("<ninguno>");
    }
    static void escribir(Lib_FrmCons3Tree& w, const QString& texto) {
        // The box is emptied first, so each text is searched on its own rather than appended to
        // the previous one.
        w.CmbSearch[0]->setEditText(QString());
        QTest::keyClicks(w.CmbSearch[0]->lineEdit(), texto);
    }
    // Puts the current node's check mark the other way with the space bar, as the operator does.
    static void marcar(Lib_FrmCons3Tree& w, const QString& codigo) {
        const QModelIndex nodo = w.Nodo(QStringLiteral("A") + codigo);
        ASSERT_TRUE(nodo.isValid()) << codigo.toStdString();
        // The node is made current so that the space bar toggles that node's mark.
        w.TreeV->setCurrentIndex(nodo);
        w.TreeV->setFocus();
        QTest::keyClick(w.TreeV, Qt::Key_Space);
    }

    // What the operator does in the tree window the engine shows next.
    void enArbol(std::function<int(Lib_FrmCons3Tree&)> guion) {
        // The script runs on the next modal dialog the engine opens. A window that is not the tree
        // fails the test and answers Rejected.
        dialogos.answerModal([guion](QDialog& ventana) {
            auto* arbol = dynamic_cast<Lib_FrmCons3Tree*>(&ventana);
            EXPECT_NE(arbol, nullptr) << "the engine showed another window";
            return arbol ? guion(*arbol) : QDialog::Rejected;
        });
    }
};

// Each code hangs under the longest code already in the tree that begins it, letter case ignored.
// Arrival order matters: for 12345, both 1 and 123 begin it, and the longer one, 123, becomes the
// parent.
TEST_P(VentanaArbol, EachCodeHangsUnderTheLongestCodeAlreadyInTheTree) {
    struct Caso {
        QStringList codigos;
        QStringList esperado;
    };
    const std::vector<Caso> casos = {
        {{"01", "0101", "0102", "02"}, {"01:", "0101:01", "0102:01", "02:"}},
        // 01 does not exist yet when 0101 arrives: it stays under the root.
        {{"0101", "01", "0102", "02"}, {"0101:", "01:", "0102:01", "02:"}},
        // A missing level hangs the code under the longest prefix there is.
        {{"1", "123", "12345", "2"}, {"1:", "123:1", "12345:123", "2:"}},
        // Letter case does not matter in the prefixes.
        {{"AB", "ab1", "Ab12"}, {"AB:", "ab1:AB", "Ab12:ab1"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigos.join(u',').toStdString());
        filas(caso.codigos);
        auto w = cargar(kArbol);
        EXPECT_EQ(padres(*w), caso.esperado);
        // The whole tree hangs from one expanded root labelled "Consulta..." with key "A".
        ASSERT_EQ(w->TreeV->model()->rowCount(), 1);
        EXPECT_EQ(raiz(*w).data().toString(), QStringLiteral("Consulta..."));
        EXPECT_EQ(w->Clave(raiz(*w)), QStringLiteral("A"));
        EXPECT_TRUE(w->TreeV->isExpanded(raiz(*w)));
        // A node's text joins code and description with " - ".
        EXPECT_EQ(texto(*w, caso.codigos[1]), caso.codigos[1] + QStringLiteral(" - Nodo ") + caso.codigos[1]);
        EXPECT_EQ(dialogos.shown().size(), 0u);
    }
}

TEST_P(VentanaArbol, TheFamilyTreeTakesEachParentFromTheDatabase) {
    // The statement asks for no rows, yet the window replaces any statement over the view with
    // SentenciaFamilias and shows all six families.
    auto w = cargar(QStringLiteral("select * from v_ta_familias where 1 = 0"));
    EXPECT_EQ(w->sql, Lib_FrmCons3Tree::SentenciaFamilias())
        << "any statement over the view shows every family";
    // Here the parents come from the database, so 010101 sits under 0101.
    EXPECT_EQ(padres(*w), (QStringList{"01:", "0101:01", "010101:0101", "0102:01", "02:", "0201:02"}));
    EXPECT_EQ(texto(*w, QStringLiteral("0102")), QStringLiteral("0102 - Lavandina"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Consulta..."));
    EXPECT_EQ(dialogos.shown().size(), 0u);
}

TEST_P(VentanaArbol, AStatementWithoutRowsLeavesTheRootAlone) {
    // Cantidad counts the root, so an empty result gives 1.
    filas(QStringList{});
    auto w = cargar(kArbol);
    ASSERT_EQ(w->TreeV->model()->rowCount(), 1);
    EXPECT_EQ(w->TreeV->model()->rowCount(raiz(*w)), 0);
    EXPECT_EQ(w->arbol().Cantidad(), 1);
}

// Unchecking 1 clears 12 through 1234567, the six levels below it. 12345678, seven levels down,
// keeps the mark it was given first. Checking 123 then reaches 12345678, five levels below 123.
TEST_P(VentanaArbol, CheckingANodeChecksItsBranchDownToSixLevels) {
    // 1 > 12 > 123 > ... > 12345678: the last one is seven levels below 1.
    filas(QStringList{"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "2"});
    auto w = cargar(kArbol, true);
    mostrar(*w);
    EXPECT_TRUE(marcados(*w).isEmpty());
    EXPECT_EQ(raiz(*w).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << "the root has its box too";

    marcar(*w, QStringLiteral("12345678"));
    EXPECT_EQ(marcados(*w), QStringList{"12345678"});
    marcar(*w, QStringLiteral("1"));
    EXPECT_EQ(marcados(*w),
              (QStringList{"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678"}));
    marcar(*w, QStringLiteral("1"));
    EXPECT_EQ(marcados(*w), QStringList{"12345678"}) << "the seventh level keeps its own mark";
    marcar(*w, QStringLiteral("123"));
    EXPECT_EQ(marcados(*w), (QStringList{"123", "1234", "12345", "123456", "1234567", "12345678"}));
}

// Both codes and descriptions match ("0102", "lava", "GAS"). "01" selects node 01 rather than 0101
// or 010101, and "En p" matches with its blank.
TEST_P(VentanaArbol, TheSearchBoxSelectsByCodeOrByDescription) {
    auto w = cargar(kCodigosFamilia);
    mostrar(*w);
    struct Caso {
        QString texto;
        QString nodo;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("0102"), QStringLiteral("0102 - Lavandina")},
        {QStringLiteral("lava"), QStringLiteral("0102 - Lavandina")},
        {QStringLiteral("GAS"), QStringLiteral("0201 - Gaseosas")},
        {QStringLiteral("01"), QStringLiteral("01 - Limpieza")},
        {QStringLiteral("En p"), QStringLiteral("010101 - En polvo")},
        // The box text is not trimmed: a leading blank matches no code and no description, so the
        // selection stays where the emptied box put it, on the first node.
        {QStringLiteral(" 02"), QStringLiteral("Consulta...")},
    };
    for (const Caso& caso : casos) {
        escribir(*w, caso.texto);
        EXPECT_EQ(elegido(*w), caso.nodo) << caso.texto.toStdString();
    }
    // Down in the search box hands focus to the tree.
    QTest::keyClick(w->CmbSearch[0]->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w->TreeV);
    EXPECT_EQ(w->CmbSearch[0]->toolTip(), QStringLiteral("F5 realiza nueva busqueda"));
}

// The engine's returned column decides the value. IDFAMILIA gives the family code. CODIGO over
// ARBOL gives the cost centre as TA_CCOSTO stores it ("CC0101" for "cc0101"), or the account from
// MA_CUENTAS ("1101"). "99" is in neither and yields empty text. DESCRIPCION yields an empty
// value.
TEST_P(VentanaArbol, AcceptReturnsTheCodeLookedUpForTheReturnedColumn) {
    filas({{"cc01", "Administracion"}, {"cc0101", "Compras"}, {"1101", "Caja"}, {"99", "Sin cuenta"}});
    struct Caso {
        QString campo;
        QString sql;
        QString escrito;
        QString valor; // what ValorDevuelto holds; "<vacio>": the window's untouched value
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("IDFAMILIA"), kCodigosFamilia, QStringLiteral("lava"), QStringLiteral("0102")},
        {QStringLiteral("idposicion"),
         QStringLiteral("SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES ORDER BY IDPOSICION"),
         QStringLiteral("P0101"), QStringLiteral("P0101")},
        // The cost centre as the table holds it, whatever the statement's letter case.
        {QStringLiteral("CODIGO"), kArbol, QStringLiteral("cc0101"), QStringLiteral("CC0101")},
        // Not a cost centre: the chart of accounts.
        {QStringLiteral("Codigo"), kArbol, QStringLiteral("1101"), QStringLiteral("1101")},
        {QStringLiteral("CODIGO"), kArbol, QStringLiteral("99"), QString()},
        {QStringLiteral("DESCRIPCION"), kArbol, QStringLiteral("cc01"), QStringLiteral("<vacio>")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE((caso.campo + u' ' + caso.escrito).toStdString());
        Lib_ClsCons3 motor;
        // A prior value is set so that each case proves it is overwritten.
        motor.ValorDevuelto = platform::Value(QStringLiteral("anterior"));
        motor.CampoDevuelto = caso.campo;
        enArbol([&](Lib_FrmCons3Tree& w) {
            // The engine passes its CampoDevuelto to the window and leaves the check boxes off.
            EXPECT_EQ(w.CampoDevuelto, caso.campo);
            EXPECT_FALSE(w.CheckBoxes);
            escribir(w, caso.escrito);
            QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
            EXPECT_FALSE(w.isVisible());
            return w.result();
        });
        // The last argument asks for the tree window instead of the list.
        motor.ConsultaSearch(caso.sql, nullptr, {}, nullptr, nullptr, {}, true);
        EXPECT_EQ(dialogos.pending(), 0u) << "the tree window was shown";
        if (caso.valor == QStringLiteral("<vacio>"))
            EXPECT_TRUE(motor.ValorDevuelto.isEmpty()) << motor.ValorDevuelto.toText().toStdString();
        else
            EXPECT_EQ(motor.ValorDevuelto.toText(), caso.valor);
        EXPECT_TRUE(motor.Valores.isEmpty());
        // The call clears Valores and CampoDevuelto, so each request has to set the column again.
        EXPECT_TRUE(motor.CampoDevuelto.isEmpty());
    }
}

TEST_P(VentanaArbol, DoubleClickAcceptsAndNothingSelectedKeepsTheWindow) {
    auto w = cargar(kCodigosFamilia);
    w->CampoDevuelto = QStringLiteral("IDFAMILIA");
    mostrar(*w);
    // With no current node and no selection, Aceptar keeps the window open and sets no value.
    w->TreeV->setCurrentIndex({});
    w->TreeV->clearSelection();
    QTest::mouseClick(w->CmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible()) << "nothing chosen: the window stays";
    EXPECT_TRUE(w->ValorDevuelto.isEmpty());

    const QModelIndex nodo = w->Nodo(QStringLiteral("A0201"));
    w->TreeV->scrollTo(nodo);
    const QPoint centro = w->TreeV->visualRect(nodo).center();
    // The click makes 0201 current, and the double-click then accepts it with its code.
    QTest::mouseClick(w->TreeV->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(w->TreeV->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->ValorDevuelto.toText(), QStringLiteral("0201"));
}

TEST_P(VentanaArbol, WithCheckBoxesAcceptCollectsTheCheckedNodesInNodeOrder) {
    filas(QStringList{"P01", "P0101", "P02"});
    struct Caso {
        QString campo;
        QString sql;
        QStringList marcar;
        QStringList valores;
    };
    // Marks are collected in node order, not click order: checking 0201 and then 0101 gives 0101,
    // its child 010101, and then 0201. DESCRIPCION collects nothing.
    const std::vector<Caso> casos = {
        {QStringLiteral("IDFAMILIA"), kCodigosFamilia, {"0201", "0101"}, {"0101", "010101", "0201"}},
        // The root is no family: checking it checks every node but gives back no empty code.
        {QStringLiteral("idfamilia"), kCodigosFamilia, {""}, {"01", "0101", "010101", "0102", "02", "0201"}},
        {QStringLiteral("CODIGO"), kCodigosFamilia, {"02"}, {"02", "0201"}},
        // Positions are looked up: P02 is not one.
        {QStringLiteral("IDPOSICION"), kArbol, {"P01", "P02"}, {"P01", "P0101"}},
        {QStringLiteral("DESCRIPCION"), kCodigosFamilia, {"01"}, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.campo.toStdString());
        Lib_ClsCons3 motor;
        motor.Checks = true;
        // A prior list is set so that each case proves it is replaced.
        motor.Valores = QStringList{QStringLiteral("anterior")};
        motor.CampoDevuelto = caso.campo;
        enArbol([&](Lib_FrmCons3Tree& w) {
            EXPECT_TRUE(w.CheckBoxes);
            // The window is shown here because marcar needs focus and keys.
            mostrar(w);
            for (const QString& codigo : caso.marcar)
                marcar(w, codigo);
            QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
            return w.result();
        });
        motor.ConsultaSearch(caso.sql, nullptr, {}, nullptr, nullptr, {}, true);
        EXPECT_EQ(motor.Valores, caso.valores);
        EXPECT_TRUE(motor.ValorDevuelto.isEmpty());
        EXPECT_FALSE(motor.Checks) << "a one-shot setting";
    }
}

// Cancel and Escape both close the window while "02" is selected. Both write empty text into
// ValorDevuelto and clear Valores.
TEST_P(VentanaArbol, CancelAndEscapeReturnNothing) {
    for (const bool escape : {false, true}) {
        Lib_ClsCons3 motor;
        motor.ValorDevuelto = platform::Value(QStringLiteral("anterior"));
        motor.Valores = QStringList{QStringLiteral("anterior")};
        motor.CampoDevuelto = QStringLiteral("IDFAMILIA");
        enArbol([&](Lib_FrmCons3Tree& w) {
            mostrar(w);
            escribir(w, QStringLiteral("02"));
            if (escape)
                QTest::keyClick(w.TreeV, Qt::Key_Escape);
            else
                QTest::mouseClick(w.CmdCancelar, Qt::LeftButton);
            EXPECT_FALSE(w.isVisible());
            return w.result();
        });
        motor.ConsultaSearch(kCodigosFamilia, nullptr, {}, nullptr, nullptr, {}, true);
        EXPECT_EQ(motor.ValorDevuelto.toText(), QString());
        EXPECT_FALSE(motor.ValorDevuelto.isEmpty()) << "empty text, not an untouched value";
        EXPECT_TRUE(motor.Valores.isEmpty());
    }
}

// F5 puts " where Descripcion like '%text%' " before ORDER BY, or at the end with a trailing blank
// when there is none, and joins an existing WHERE with " and ". For example, "ge" keeps
// Detergentes and D'Angelo.
TEST_P(VentanaArbol, F5AddsADescriptionConditionBeforeTheOrderBy) {
    filas({{"01", "Limpieza"}, {"0101", "Detergentes"}, {"02", "Bebidas"}, {"03", "D'Angelo"}});
    struct Caso {
        QString sql;
        QString escrito;
        QString esperado;
        QStringList codigos;
    };
    const std::vector<Caso> casos = {
        {kArbol,
         QStringLiteral("ge"),
         QStringLiteral(
             "SELECT codigo, descripcion FROM ARBOL  where Descripcion like '%ge%' ORDER BY orden"),
         {"0101", "03"}},
        {QStringLiteral("SELECT codigo, descripcion FROM ARBOL"),
         QStringLiteral("pie"),
         QStringLiteral("SELECT codigo, descripcion FROM ARBOL where Descripcion like '%pie%' "),
         {"01"}},
        {QStringLiteral("SELECT codigo, descripcion FROM ARBOL WHERE orden > 1 order by orden"),
         QStringLiteral("E"),
         QStringLiteral("SELECT codigo, descripcion FROM ARBOL WHERE orden > 1  and Descripcion like '%E%' "
                        "order by orden"),
         {"0101", "02", "03"}},
        // An apostrophe typed in the box stays inside the condition.
        {kArbol,
         QStringLiteral("d'a"),
         QStringLiteral(
             "SELECT codigo, descripcion FROM ARBOL  where Descripcion like '%d''a%' ORDER BY orden"),
         {"03"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.esperado.toStdString());
        auto w = cargar(caso.sql);
        mostrar(*w);
        escribir(*w, caso.escrito);
        QTest::keyClick(w->CmbSearch[0]->lineEdit(), Qt::Key_F5);
        // The window's sql now holds the condition, so a later F5 or Nueva builds on it.
        EXPECT_EQ(w->sql, caso.esperado);
        EXPECT_EQ(w->SqlSinCola(), caso.esperado);
        // After F5 the box is emptied, and its Tag names the column that was searched.
        EXPECT_TRUE(w->CmbSearch[0]->currentText().isEmpty());
        EXPECT_EQ(w->CmbSearch[0]->property("Tag").toString(), QStringLiteral("Descripcion"));
        QStringList codigos;
        for (const ArbolConsulta::Nodo& nodo : w->arbol().Nodos())
            codigos.append(nodo.Codigo);
        // The root's code is dropped so that only data nodes are compared.
        codigos.removeFirst();
        EXPECT_EQ(codigos, caso.codigos);
        EXPECT_EQ(dialogos.shown().size(), 0u);
    }
}

// The second condition is placed after the first, still before ORDER BY.
TEST_P(VentanaArbol, ASecondF5JoinsWithAndAndNuevaBusquedaRereadsTheSameStatement) {
    filas({{"01", "Limpieza"}, {"0101", "Detergentes"}, {"02", "Bebidas"}});
    auto w = cargar(kArbol);
    mostrar(*w);
    escribir(*w, QStringLiteral("e"));
    QTest::keyClick(w->CmbSearch[0]->lineEdit(), Qt::Key_F5);
    escribir(*w, QStringLiteral("b"));
    QTest::keyClick(w->CmbSearch[0]->lineEdit(), Qt::Key_F5);
    const QString filtrada =
        QStringLiteral("SELECT codigo, descripcion FROM ARBOL  where Descripcion like '%e%'  "
                       "and Descripcion like '%b%' ORDER BY orden");
    EXPECT_EQ(w->sql, filtrada);
    // Only Bebidas holds both an e and a b.
    EXPECT_EQ(padres(*w), QStringList{"02:"});

    // 0201 "Cerveza blanca" holds both letters; 03 "Carnes" has no b.
    ejecutar(QStringLiteral("INSERT INTO ARBOL VALUES (9, '0201', 'Cerveza blanca'), (10, '03', 'Carnes');"));
    // Nueva reruns the filtered statement unchanged, so 0201 appears under 02 and 03 stays out.
    QTest::mouseClick(w->CmdNueva, Qt::LeftButton);
    EXPECT_EQ(w->sql, filtrada);
    EXPECT_EQ(padres(*w), (QStringList{"02:", "0201:02"}));
}

TEST_P(VentanaArbol, F5OnTheFamilyTreeShowsEveryFamilyAgain) {
    auto w = cargar(kFamilias);
    mostrar(*w);
    escribir(*w, QStringLiteral("gas"));
    QTest::keyClick(w->CmbSearch[0]->lineEdit(), Qt::Key_F5);
    // F5 on the family view goes back to the family statement, without the typed condition.
    EXPECT_EQ(w->sql, Lib_FrmCons3Tree::SentenciaFamilias());
    // Seven nodes: the six families and the root.
    EXPECT_EQ(w->arbol().Cantidad(), 7);
}

// The repeated 01 makes the automatic builder fail with 35602, and the message title names
// ArmarTreeVAutomatico. The answer decides the rest: AnswerNext skips the duplicate and adds 02,
// while AnswerAbort stops there and leaves 01 and 0101.
TEST_P(VentanaArbol, BuilderErrorsGoToTheErrorHandlerWithTheBuildersName) {
    struct Caso {
        int respuesta;
        QStringList esperado;
    };
    // 01 appears twice, the second time after 0101.
    filas(QStringList{"01", "0101", "01", "02"});
    const std::vector<Caso> casos = {
        {platform::AnswerNext, {"01:", "0101:01", "02:"}},
        {platform::AnswerAbort, {"01:", "0101:01"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.respuesta);
        // Each case starts from an empty dialog record and queues its own answer.
        dialogos.clear();
        dialogos.answerMessage(caso.respuesta);
        auto w = cargar(kArbol);
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_TRUE(dialogos.last().title.contains(QStringLiteral(" - ArmarTreeVAutomatico ")))
            << dialogos.last().title.toStdString();
        EXPECT_TRUE(dialogos.last().text.contains(QStringLiteral("(35602)")))
            << dialogos.last().text.toStdString();
        EXPECT_EQ(padres(*w), caso.esperado);
    }
}

// The replaced view repeats 01. After AnswerNext the tree equals the plain six-family one, with
// the duplicate skipped.
TEST_P(VentanaArbol, FamilyBuilderErrorsCarryItsName) {
    // A view that repeats the family 01.
    ejecutar(
        QStringLiteral("CREATE TABLE FAMILIAS_DOBLES (IdFamilia varchar(20), Descripcion varchar(50));"
                       "INSERT INTO FAMILIAS_DOBLES SELECT * FROM TA_FAMILIAS;"
                       "INSERT INTO FAMILIAS_DOBLES VALUES ('01', 'Repetida');"
                       "DROP VIEW V_TA_FAMILIAS;"
                       "CREATE VIEW V_TA_FAMILIAS AS SELECT IdFamilia, Descripcion FROM FAMILIAS_DOBLES;"));
    dialogos.answerMessage(platform::AnswerNext);
    auto w = cargar(kFamilias);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_TRUE(dialogos.last().title.contains(QStringLiteral(" - ArmarTreeVFamilias ")))
        << dialogos.last().title.toStdString();
    EXPECT_EQ(padres(*w), (QStringList{"01:", "0101:01", "010101:0101", "0102:01", "02:", "0201:02"}));
}

TEST_P(VentanaArbol, UnloadingRemovesEveryNode) {
    auto w = cargar(kCodigosFamilia);
    // Descargar empties the model and marks the window as unloaded.
    w->Descargar();
    EXPECT_EQ(w->TreeV->model()->rowCount(), 0);
    EXPECT_FALSE(w->cargada());
}

// Agregar throws RuntimeError and adds nothing. It gives 35602 for a key already present, letter
// case ignored and the root's "A" included, and 35601 for an unknown parent. Cantidad stays 2, the
// root and X1.
TEST(ArbolConsulta, AFailedAddLeavesTheTreeAsItWas) {
    struct Caso {
        QString padre;
        QString clave;
        long error;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("A"), QStringLiteral("ax1"), 35602},    // the key without regard to letter case
        {QStringLiteral("A"), QStringLiteral("A"), 35602},      // the root's own key
        {QStringLiteral("AX9"), QStringLiteral("AX91"), 35601}, // no such parent
    };
    for (const Caso& caso : casos) {
        ArbolConsulta arbol;
        // AgregarAutomatico adds X1 under the root with key "AX1", which the first case repeats as
        // "ax1".
        arbol.AgregarAutomatico(QStringLiteral("X1"), QStringLiteral("uno"));
        try {
            arbol.Agregar(caso.padre, caso.clave, QStringLiteral("otro"));
            ADD_FAILURE() << caso.clave.toStdString() << " was added";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Number, caso.error);
        }
        EXPECT_EQ(arbol.Cantidad(), 2);
        // For the duplicate keys the upper-cased key finds the node already there; for AX91
        // nothing is found.
        EXPECT_EQ(arbol.Indice(caso.clave.toUpper()) < 0, caso.error == 35601);
    }
}

} // namespace

// One instance is made per entry of basesDeVentana, each named by its parameter string.
INSTANTIATE_TEST_SUITE_P(Bases, VentanaArbol, ::testing::ValuesIn(ventana_testing::basesDeVentana),
                         [](const auto& info) { return std::string(info.param); });
