/*
 * Tests CamposVentana, which links a window's text fields to database columns and moves data and
 * focus among them. The Ventana fixture builds a dialog with two TextBox fields and a button,
 * gives each field its column with setDataField, and then calls PrepararCampos with the table
 * name. The later calls depend on that preparation, which numbers the fields and stores the table
 * in each one. The tests cover loading fields through a column lookup, clearing fields with or
 * without keeping the first, finding a field by column name, and moving focus on Enter.
 */
#include "commonlib/campos_ventana.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using commonlib::CamposVentana;
using platform::TextBox;
using platform::Value;

namespace {
// A small maintenance window: code and description fields bound to their columns, a button.
struct Ventana {
    QDialog window;
    TextBox* codigo = new TextBox(&window);
    TextBox* descripcion = new TextBox(&window);
    QPushButton* boton = new QPushButton(QStringLiteral("Grabar"), &window);
    // The fields are listed in window order; the tests below expect IndiceCampo and index() to
    // give positions 0 and 1 from this order.
    CamposVentana::Campos campos{codigo, descripcion};

    Ventana() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(codigo);
        layout->addWidget(descripcion);
        layout->addWidget(boton);
        codigo->setDataField(QStringLiteral("codigo"));
        descripcion->setDataField(QStringLiteral("descripcion"));
        // This runs last, after the column names are set. The Tabla property that a test reads
        // back is expected to hold the table name given here.
        CamposVentana().PrepararCampos(campos, QStringLiteral("BRELKATO"), QStringLiteral("Provider=SQLite"));
    }
};
} // namespace

TEST(CamposVentana, LoadsEachFieldFromItsColumn) {
    Ventana v;
    v.descripcion->setText(QStringLiteral("anterior"));
    // The lookup gives a value only for codigo. Returning nullopt leaves the description's earlier
    // text in place, and the leading blanks of "   5" are dropped when it is loaded.
    CamposVentana().CargarCampos(v.campos, [](const QString& columna) -> std::optional<Value> {
        if (columna == QStringLiteral("codigo"))
            return Value(QStringLiteral("   5"));
        return std::nullopt;
    });
    EXPECT_EQ(v.codigo->text(), QStringLiteral("5"));
    EXPECT_EQ(v.descripcion->text(), QStringLiteral("anterior"));
    // A null value, unlike nullopt, empties every field.
    CamposVentana().CargarCampos(v.campos,
                                 [](const QString&) -> std::optional<Value> { return Value::null(); });
    EXPECT_EQ(v.codigo->text(), QString());
    EXPECT_EQ(v.descripcion->text(), QString());
}

TEST(CamposVentana, ClearsFieldsKeepingTheCodeOnRequest) {
    Ventana v;
    v.codigo->setText(QStringLiteral("12"));
    v.descripcion->setText(QStringLiteral("Camion"));
    // Passing 1 keeps the code field's text and clears the description; the call with no count
    // clears both fields.
    CamposVentana().LimpiarCampos(v.window, 1);
    EXPECT_EQ(v.codigo->text(), QStringLiteral("12"));
    EXPECT_EQ(v.descripcion->text(), QString());
    v.descripcion->setText(QStringLiteral("Camion"));
    CamposVentana().LimpiarCampos(v.window);
    EXPECT_EQ(v.codigo->text(), QString());
    EXPECT_EQ(v.descripcion->text(), QString());
}

TEST(CamposVentana, FindsFieldsByColumnAndNumbersThem) {
    Ventana v;
    const CamposVentana campos;
    // Column names match without regard to case, and an unknown column gives -1.
    EXPECT_EQ(campos.IndiceCampo(QStringLiteral("CODIGO"), v.campos), 0);
    EXPECT_EQ(campos.IndiceCampo(QStringLiteral("descripcion"), v.campos), 1);
    EXPECT_EQ(campos.IndiceCampo(QStringLiteral("precio"), v.campos), -1);
    EXPECT_EQ(v.descripcion->index(), 1);
    EXPECT_EQ(v.codigo->property("Tabla").toString(), QStringLiteral("BRELKATO"));
}

TEST(CamposVentana, EnterMovesTheFocusOnAndIsFilteredOut) {
    Ventana v;
    const CamposVentana campos;
    v.window.show();
    v.window.activateWindow();
    // Focus can only be checked in an active window, so the test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v.window));
    v.codigo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), v.codigo);

    EXPECT_TRUE(campos.EsTeclaAvance(13));
    EXPECT_FALSE(campos.EsTeclaAvance(9));
    EXPECT_FALSE(campos.EsTeclaAvance(65));
    campos.AvanzarFoco(13);
    EXPECT_EQ(QApplication::focusWidget(), v.descripcion);
    campos.AvanzarFoco(13);
    EXPECT_EQ(QApplication::focusWidget(), v.boton);

    // With the description disabled, Enter from the code field must land on the button.
    v.descripcion->setEnabled(false);
    v.codigo->setFocus();
    campos.AvanzarFoco(13);
    EXPECT_EQ(QApplication::focusWidget(), v.boton) << "a disabled field is passed over";

    int enter = 13, letra = 'a';
    // FiltrarTecla takes the key code by reference; Enter (13) is set to 0 so the field never
    // receives it, while a letter passes through unchanged.
    campos.FiltrarTecla(*v.codigo, enter);
    campos.FiltrarTecla(*v.codigo, letra);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(letra, 'a');
}
