// Qt's own dialogs speak Spanish under a Spanish locale once the program loads Qt's translations.
#include "app/traducciones_qt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Gathers the text of every push button and label inside the window, with each '&' removed. A
// mnemonic marker then cannot keep a text from matching the plain word it shows.
QStringList textosDe(const QWidget& ventana) {
    QStringList textos;
    for (const QPushButton* boton : ventana.findChildren<QPushButton*>())
        textos << boton->text().remove(u'&');
    for (const QLabel* etiqueta : ventana.findChildren<QLabel*>())
        textos << etiqueta->text().remove(u'&');
    return textos;
}

// Removes and deletes each QTranslator that is a child of the application, so later tests in the
// same process see Qt's untranslated texts. A translator not parented to qApp is not found here.
void quitarTraducciones() {
    for (QTranslator* traductor : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(traductor);
        delete traductor;
    }
}

} // namespace

TEST(traduccionesQt, TheSaveDialogOfQtReadsInSpanishUnderASpanishLocale) {
    ASSERT_TRUE(app::CargarTraduccionesQt(*qApp, QLocale(QLocale::Spanish, QLocale::Argentina)))
        << "Debian's qt6-translations-l10n is missing";
    {
        QFileDialog dialogo(nullptr, QStringLiteral("Guardar planilla"));
        // Qt's own widget dialog is required, because only its buttons and labels are child
        // widgets whose texts can be read.
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.show();
        // Texts are read only once the window is exposed, so every child widget exists by then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
        const QStringList textos = textosDe(dialogo);
        for (const char* texto :
             {"Guardar", "Cancelar", "Ver en:", "Nombre de fichero:", "Ficheros de tipo:"})
            EXPECT_TRUE(textos.contains(QString::fromUtf8(texto)))
                << texto << ": " << textos.join(u'|').toStdString();
        // A dialog that shows some texts still in English fails here, even when the Spanish ones
        // are present.
        for (const char* texto : {"Save", "Cancel", "Look in:", "File name:", "Files of type:"})
            EXPECT_FALSE(textos.contains(QString::fromUtf8(texto))) << texto;
    }
    quitarTraducciones();
}

// A language Qt has no catalogue for leaves Qt's texts as they are.
TEST(traduccionesQt, ALanguageWithoutACatalogueIsReported) {
    EXPECT_FALSE(app::CargarTraduccionesQt(*qApp, QLocale(QLocale::Swahili, QLocale::Kenya)));
    QDialogButtonBox botones(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(botones.button(QDialogButtonBox::Save)->text().remove(u'&'), QStringLiteral("Save"));
}
