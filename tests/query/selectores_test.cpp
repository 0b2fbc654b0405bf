// The one-column pickers built on the list window: CheckOpciones, MenuOpciones and
// ConsultaDesdeArchivo.
#include "base_consulta.h"

#include <QPushButton>
#include <QTest>
#include <QTreeView>

using platform::Value;
using query::Lib_ClsCons3;
using query::Lib_FrmCons3;

namespace {

class Selectores : public query_testing::BaseConsulta {
protected:
    // Column 0 of every row in model order, the only column these pickers show.
    static QStringList textos(Lib_FrmCons3& w) {
        QStringList t;
        for (int f = 0; f < w.modelo().filas(); ++f)
            t.append(w.modelo().celda(f, 0));
        return t;
    }
    // Selects the row with this text and accepts it with Enter.
    static int elegir(Lib_FrmCons3& w, const QString& texto) {
        // Busqueda searches column 0 as if the text were typed. The tests pass lower case ("dos",
        // "ros") and get "Dos" and "Rosario, Santa Fe", so the match ignores letter case.
        w.Busqueda(0, texto);
        QTest::keyClick(w.ListView1, Qt::Key_Return);
        return w.result();
    }
};

// The prompt serves both as the window title and as the single column header, and the new-search
// button is hidden.
TEST_F(Selectores, MenuOpcionesGivesTheChosenOptionOrEmptyText) {
    Lib_ClsCons3 motor;
    alMostrar([](Lib_FrmCons3& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Elija"));
        EXPECT_FALSE(w.CmdNueva->isVisibleTo(&w));
        EXPECT_EQ(w.modelo().encabezados(), QStringList{QStringLiteral("Elija")});
        EXPECT_EQ(textos(w), (QStringList{"Uno", "Dos"}));
        return elegir(w, QStringLiteral("dos"));
    });
    EXPECT_EQ(motor.MenuOpciones(QStringLiteral("Elija"),
                                 {Value(QStringLiteral("Uno")), Value(QStringLiteral("Dos"))}),
              QStringLiteral("Dos"));

    alMostrar([](Lib_FrmCons3& w) {
        EXPECT_EQ(textos(w), QStringList{"Solo"}) << "a single option is offered too";
        QTest::mouseClick(w.CmdCancelar, Qt::LeftButton);
        return w.result();
    });
    // A single option still shows the window, and cancelling returns an empty QString.
    EXPECT_EQ(motor.MenuOpciones(QStringLiteral("Elija"), {Value(QStringLiteral("Solo"))}), QString());
}

// Each option's first character sets its starting mark and is not shown: "1Rojo" shows as "Rojo"
// checked, and "0Azul" shows as "Azul" unchecked.
TEST_F(Selectores, CheckOpcionesLeavesTheCheckedTextsInValores) {
    Lib_ClsCons3 motor;
    alMostrar([](Lib_FrmCons3& w) {
        EXPECT_EQ(textos(w), (QStringList{"Rojo", "Verde", "Azul"}));
        EXPECT_TRUE(w.modelo().fila(0).marcada);
        EXPECT_FALSE(w.modelo().fila(1).marcada);
        w.Busqueda(0, QStringLiteral("azul"));
        // Space on the row the search selected checks Azul, so Rojo and Azul are checked when
        // Aceptar is clicked.
        QTest::keyClick(w.ListView1, Qt::Key_Space);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        return w.result();
    });
    const QString resultado = motor.CheckOpciones(
        QStringLiteral("Colores"), {},
        {Value(QStringLiteral("1Rojo")), Value(QStringLiteral("0Verde")), Value(QStringLiteral("0Azul"))});
    // With marks the call returns empty text, and the checked texts go to Valores in row order.
    EXPECT_TRUE(resultado.isEmpty());
    EXPECT_EQ(motor.Valores, (QStringList{"Rojo", "Azul"}));
}

TEST_F(Selectores, ConsultaDesdeArchivoOffersTheLinesOfAFile) {
    Lib_ClsCons3 motor;
    const QString archivo = carpeta.file(QStringLiteral("lista.txt"));
    // Each line is one whole option: the comma in "Rosario, Santa Fe" does not split it.
    platform::writeTextLines(archivo, {QStringLiteral("Córdoba"), QStringLiteral("Rosario, Santa Fe")});
    alMostrar([](Lib_FrmCons3& w) {
        EXPECT_EQ(textos(w), (QStringList{"Córdoba", "Rosario, Santa Fe"}));
        return elegir(w, QStringLiteral("ros"));
    });
    EXPECT_EQ(motor.ConsultaDesdeArchivo(QStringLiteral("Ciudades"), archivo),
              QStringLiteral("Rosario, Santa Fe"));

    const QString vacio = carpeta.file(QStringLiteral("vacio.txt"));
    platform::writeTextLines(vacio, {});
    // An empty file still shows the window with no rows. Aceptar is clicked before Cancelar, and
    // the call returns empty text.
    alMostrar([](Lib_FrmCons3& w) {
        EXPECT_EQ(w.modelo().filas(), 0);
        QTest::mouseClick(w.CmdAceptar, Qt::LeftButton);
        QTest::mouseClick(w.CmdCancelar, Qt::LeftButton);
        return w.result();
    });
    EXPECT_EQ(motor.ConsultaDesdeArchivo(QStringLiteral("Ciudades"), vacio), QString());

    const QString falta = carpeta.file(QStringLiteral("falta.txt"));
    // A missing file shows no list, only a message with that text, no title and no icon, answered
    // OK here. The call returns empty text.
    dialogos.answerMessage(platform::answer::OK);
    EXPECT_EQ(motor.ConsultaDesdeArchivo(QStringLiteral("Ciudades"), falta), QString());
    EXPECT_EQ(dialogos.last().text, QStringLiteral("No existe el archivo ") + falta +
                                        QStringLiteral(" que desea consultar consulta "));
    EXPECT_EQ(dialogos.last().title, QString());
    EXPECT_EQ(dialogos.last().icon, platform::Icon::None);
}

} // namespace
