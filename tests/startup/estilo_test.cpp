/*
 * Tests startup::AplicarEstilo and startup::DecorarVentana. For one test, VariableEntorno points
 * BRELKATO_HOME at a temporary folder and sets USERNAME, and EstiloTest sets gDBName to "empresa";
 * all three are restored afterwards. Skins written under Styles each carry their own name in a
 * comment, so the applied sheet shows which skin was chosen. qm731xa.ini holds the choice per user
 * and database. The DecorarVentana tests swap the application icon and unload the built-in
 * resource to exercise each icon fallback.
 */
#include "startup/estilo.h"

#include "data/db_dll.h"
#include "support/temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Sets an environment variable for one test and puts the former value back.
class VariableEntorno {
public:
    // Records whether the variable existed, and its value, before overwriting it. The destructor
    // can then unset a variable that was absent instead of leaving it set.
    VariableEntorno(const char* nombre, const QString& valor)
        : nombre_(nombre), habia_(qEnvironmentVariableIsSet(nombre)), anterior_(qgetenv(nombre)) {
        qputenv(nombre, valor.toUtf8());
    }
    ~VariableEntorno() {
        if (habia_)
            qputenv(nombre_, anterior_);
        else
            qunsetenv(nombre_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object. The tests pass string
    // literals.
    const char* nombre_;
    bool habia_;
    QByteArray anterior_;
};

// The application folder of one test, a known workstation user and database, and skins of the
// test's own in its "Styles" folder, each a style sheet that names itself.
class EstiloTest : public ::testing::Test {
protected:
    // Declaration order matters. carpeta exists before home reads its path, and destruction runs
    // in reverse, so the variables are restored before the folder goes away. baseAnterior is
    // captured before the constructor body overwrites gDBName.
    testing_support::TempFolder carpeta;
    VariableEntorno home{"BRELKATO_HOME", carpeta.path()};
    VariableEntorno usuario{"USERNAME", QStringLiteral("operador")};
    QString baseAnterior = data::gDB().gDBName;

    EstiloTest() { data::gDB().gDBName = QStringLiteral("empresa"); }
    ~EstiloTest() override { data::gDB().gDBName = baseAnterior; }

    static QString hoja(const QString& piel) { return QStringLiteral("QWidget { } /* %1 */").arg(piel); }

    // Creates any missing parent folders first. An ASSERT failing here returns only from this
    // helper, not from the test.
    void escribir(const QString& relativa, const QByteArray& contenido) {
        const QString ruta = carpeta.file(relativa);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).absolutePath()));
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(contenido);
    }
    // Four skins go directly in Styles as <name>.qss. The iTunes skin goes in its own subfolder as
    // Normalitunes.qss.
    void escribirPieles() {
        for (const char* piel : {"Vista", "WinXP.Luna", "WinXP.Royale", "Office2007"})
            escribir(QStringLiteral("Styles/%1.qss").arg(QLatin1String(piel)),
                     hoja(QLatin1String(piel)).toUtf8());
        escribir(QStringLiteral("Styles/iTunes/Normalitunes.qss"), hoja(QStringLiteral("iTunes")).toUtf8());
    }
    void escribirIni(const QString& contenido) {
        escribir(QStringLiteral("qm731xa.ini"), contenido.toLatin1());
    }
};

// QIcon has no value comparison, so icons are compared as 32x32 ARGB images.
QImage imagenDe(const QIcon& icono) {
    return icono.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// A window class of the name that gets its icon but no library preparation.
class frmMDI : public QWidget {
    Q_OBJECT
};

// The section is "<user>_<database>Styles" and the key is Styles, both matched regardless of
// letter case. The value's leading number is rounded: 1.4 gives 1, 1.6 and 2.5 give 2, 3.5 gives
// 4, and "3abc" gives 3. Then 1 is Vista, 2 WinXP.Luna, 3 WinXP.Royale, 4 iTunes, and any other
// number or no number is Office2007. With no matching section or key, iTunes is used.
TEST_F(EstiloTest, TheSkinIsChosenByTheRoundedLeadingNumberOfTheUserAndDatabaseSection) {
    const struct {
        QString ini;
        QString piel;
    } casos[] = {
        {"", "iTunes"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=1\r\n", "Vista"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=2\r\n", "WinXP.Luna"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=3\r\n", "WinXP.Royale"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=4\r\n", "iTunes"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=5\r\n", "Office2007"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=0\r\n", "Office2007"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=-1\r\n", "Office2007"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=1.6\r\n", "WinXP.Luna"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=2.5\r\n", "WinXP.Luna"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=3.5\r\n", "iTunes"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=1.4\r\n", "Vista"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=3abc\r\n", "WinXP.Royale"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=abc\r\n", "Office2007"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=\r\n", "Office2007"},
        {"[OPERADOR_EMPRESAStyles]\r\nStyles=99999\r\n", "Office2007"},
        {"[OPERADOR_EMPRESAStyles]\r\nOtra=1\r\n", "iTunes"},
        {"[operador_empresaStyles]\r\nstyles=3\r\n", "WinXP.Royale"},
        {"[OPERADOR_OTRAStyles]\r\nStyles=1\r\n", "iTunes"},
        {"[OPERADORStyles]\r\nStyles=1\r\n", "iTunes"},
    };
    escribirPieles();
    for (const auto& caso : casos) {
        // Each case rewrites the ini and styles a fresh window, so no case sees another's result.
        escribirIni(caso.ini);
        QWidget ventana;
        startup::AplicarEstilo(ventana);
        EXPECT_EQ(ventana.styleSheet(), hoja(caso.piel)) << caso.ini.toStdString();
    }
}

TEST_F(EstiloTest, TheSameUserSeesOneSkinPerDatabase) {
    escribirPieles();
    escribirIni(
        QStringLiteral("[OPERADOR_EMPRESAStyles]\r\nStyles=1\r\n[OPERADOR_PRUEBASStyles]\r\nStyles=3\r\n"));
    QWidget empresa, pruebas;
    startup::AplicarEstilo(empresa);
    // Changing gDBName to Pruebas makes the lookup read the OPERADOR_PRUEBASStyles section, so the
    // same user gets a different skin.
    data::gDB().gDBName = QStringLiteral("Pruebas");
    startup::AplicarEstilo(pruebas);
    EXPECT_EQ(empresa.styleSheet(), hoja(QStringLiteral("Vista")));
    EXPECT_EQ(pruebas.styleSheet(), hoja(QStringLiteral("WinXP.Royale")));
}

TEST_F(EstiloTest, TheSkinReachesTheWindowsControls) {
    escribir(QStringLiteral("Styles/iTunes/Normalitunes.qss"),
             "QLineEdit { background-color: rgb(1, 2, 3); }");
    QWidget ventana;
    auto* campo = new QLineEdit(&ventana);
    startup::AplicarEstilo(ventana);
    // The window is shown and the child polished so the sheet has been applied to the line edit
    // before its palette is read.
    ventana.show();
    campo->ensurePolished();
    EXPECT_EQ(campo->palette().color(QPalette::Base), QColor(1, 2, 3));
}

// No skin files are written here, so each value falls back to the matching copy in
// BRELKATO_RESOURCES_DIR. The value 7 falls to the Office2007 copy.
TEST_F(EstiloTest, WithoutTheSkinFilesTheBuiltInCopiesAreUsed) {
    const struct {
        QString valor;
        QString archivo;
    } casos[] = {
        {"1", "Styles/Vista.qss"},        {"2", "Styles/WinXP.Luna.qss"},
        {"3", "Styles/WinXP.Royale.qss"}, {"4", "Styles/iTunes/Normalitunes.qss"},
        {"7", "Styles/Office2007.qss"},
    };
    for (const auto& caso : casos) {
        escribirIni(QStringLiteral("[OPERADOR_EMPRESAStyles]\r\nStyles=%1\r\n").arg(caso.valor));
        QFile original(QStringLiteral(BRELKATO_RESOURCES_DIR "/") + caso.archivo);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        QWidget ventana;
        startup::AplicarEstilo(ventana);
        EXPECT_EQ(ventana.styleSheet(), QString::fromUtf8(original.readAll())) << caso.valor.toStdString();
    }
}

// Every part of the path differs in letter case from the expected name, yet the file is still
// found.
TEST_F(EstiloTest, SkinFileNamesAreFoundWithoutRegardToLetterCase) {
    escribir(QStringLiteral("styles/ITUNES/normalitunes.QSS"), hoja(QStringLiteral("minusculas")).toUtf8());
    QWidget ventana;
    startup::AplicarEstilo(ventana);
    EXPECT_EQ(ventana.styleSheet(), hoja(QStringLiteral("minusculas")));
}

TEST_F(EstiloTest, DecorarVentanaGivesTheProgramsIconAndPreparesTheWindow) {
    const QIcon anterior = QApplication::windowIcon();
    const QIcon programa(QStringLiteral(":/brelkato/ICONDORVANE.png"));
    ASSERT_FALSE(programa.isNull());

    QWidget ventana;
    frmMDI mdi;
    // With the application icon cleared, both kinds of window receive the program's built-in icon.
    QApplication::setWindowIcon(QIcon());
    startup::DecorarVentana(ventana);
    startup::DecorarVentana(mdi);
    EXPECT_EQ(imagenDe(ventana.windowIcon()), imagenDe(programa));
    EXPECT_EQ(imagenDe(mdi.windowIcon()), imagenDe(programa));

    // The library's preparation gives a window the application's icon; "frmMDI" is not prepared.
    QPixmap rojo(32, 32);
    rojo.fill(Qt::red);
    // Once the application has an icon, a plain window ends up with that red icon, while frmMDI
    // keeps the program's icon. The former application icon is put back at the end.
    QApplication::setWindowIcon(QIcon(rojo));
    QWidget otra;
    frmMDI otroMdi;
    startup::DecorarVentana(otra);
    startup::DecorarVentana(otroMdi);
    EXPECT_EQ(imagenDe(otra.windowIcon()), imagenDe(QIcon(rojo)));
    EXPECT_EQ(imagenDe(otroMdi.windowIcon()), imagenDe(programa));
    QApplication::setWindowIcon(anterior);
}

TEST_F(EstiloTest, WithoutTheBuiltInIconTheIconFileNextToTheProgramIsUsed) {
    QApplication::setWindowIcon(QIcon());
    // Unloading the built-in resource removes the program's icon. The check right after confirms
    // it is really gone.
    Q_CLEANUP_RESOURCE(estilo_recursos);
    ASSERT_FALSE(QFile::exists(QStringLiteral(":/brelkato/ICONDORVANE.png")));

    QWidget sinArchivo;
    startup::DecorarVentana(sinArchivo);
    EXPECT_TRUE(sinArchivo.windowIcon().isNull()) << "no icon anywhere: the window keeps none";

    // A DORVANE.ICO copied into the BRELKATO_HOME folder becomes the icon once no built-in one
    // exists.
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(BRELKATO_RESOURCES_DIR "/dorvane.ico"), carpeta.file("DORVANE.ICO")));
    QWidget ventana;
    startup::DecorarVentana(ventana);
    EXPECT_FALSE(ventana.windowIcon().isNull());
    EXPECT_EQ(imagenDe(ventana.windowIcon()), imagenDe(QIcon(carpeta.file("DORVANE.ICO"))));

    // A window that already has its own icon keeps it.
    QPixmap propio(16, 16);
    propio.fill(Qt::green);
    QWidget disenada;
    disenada.setWindowIcon(QIcon(propio));
    startup::DecorarVentana(disenada);
    EXPECT_EQ(imagenDe(disenada.windowIcon()), imagenDe(QIcon(propio))) << "a window's own icon stays";

    // Reloads the resource so later tests find the built-in icon again.
    Q_INIT_RESOURCE(estilo_recursos);
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/brelkato/ICONDORVANE.png")));
}

#include "estilo_test.moc"
