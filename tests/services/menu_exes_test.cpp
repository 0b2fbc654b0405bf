/*
 * Tests LineaParametrosMenu, which builds the launch text from the server, database and session
 * globals, and MenuExes, which starts a program and hands it that text. leerClave reads the text
 * back the way the started program does. programaEco writes a shell script into the test folder
 * that saves whatever it receives, and esperarArchivo waits for that output. SetUp fills the
 * session globals and points BRELKATO_HOME at the test folder; TearDown puts that variable back
 * before the base teardown.
 */
#include "base_servicios.h"

#include "services/menu_exes.h"

#include "commonlib/utilidades.h"
#include "platform/text_rules.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using data::DatosSesion;
using data::gDB;
using namespace services;
using namespace services_testing;

namespace {

// The launch-key grammar the started program reads its line with: the first occurrence of the key
// (letter case ignored), the text up to the next ";", the part after "=", trimmed. nullopt when
// the key or its ";" is missing.
std::optional<QString> leerClave(const QString& texto, const QString& clave) {
    // A return of 0 means the key is missing, so p is one past the index, hence the p - 1 below.
    // For "@Caja=2;" the raw text is "=2", and the part after "=" is "2".
    const qsizetype p = platform::positionNoCase(texto, clave);
    if (p == 0)
        return std::nullopt;
    const qsizetype q = texto.indexOf(u';', p - 1);
    if (q < 0)
        return std::nullopt;
    const QString crudo = texto.mid(p - 1 + clave.size(), q - (p - 1) - clave.size());
    return platform::trimBlanks(commonlib::Utilidades().ExtraerParte(crudo, QStringLiteral("=")));
}

class LanzamientoMenu : public BaseServicios {
protected:
    void SetUp() override {
        BaseServicios::SetUp();
        gDB().gServidor = QStringLiteral("SRV01\\QUIRVEX");
        gDB().gDBName = QStringLiteral("EMPRESA");
        DatosSesion().UsuarioLogeado = QStringLiteral("ana");
        DatosSesion().ClaveUsuario = QStringLiteral("s3creta");
        DatosSesion().Caja = QStringLiteral("2");
        homeAnterior = qgetenv("BRELKATO_HOME");
        qputenv("BRELKATO_HOME", carpeta.path().toUtf8());
    }
    void TearDown() override {
        restaurar("BRELKATO_HOME", homeAnterior);
        BaseServicios::TearDown();
    }

    // A program of the application folder that writes the launch text it received into a file.
    QString programaEco(const QString& nombre) {
        const QString ruta = carpeta.file(nombre);
        QFile archivo(ruta);
        EXPECT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("#!/bin/sh\nprintf '%s' \"$*\" > \"$0.txt\"\n");
        archivo.close();
        // Owner-only read, write and execute, so the script can be started directly.
        archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return ruta;
    }
    static QString esperarArchivo(const QString& ruta) {
        QElapsedTimer reloj;
        reloj.start();
        // Polls every 20 ms for up to 10 s because the program runs on its own. On timeout it
        // returns an empty string, so the comparison fails instead of hanging.
        while (reloj.elapsed() < 10000) {
            QFile archivo(ruta);
            if (archivo.open(QIODevice::ReadOnly)) {
                const QByteArray texto = archivo.readAll();
                if (!texto.isEmpty())
                    return QString::fromUtf8(texto);
            }
            QThread::msleep(20);
        }
        return {};
    }

    QByteArray homeAnterior;
};

} // namespace

TEST_F(LanzamientoMenu, TheLineCarriesEveryKeyEndedByASemicolon) {
    // Each key, including the "quir@" entry and "@UsuarioLogeado = ana" with its blanks, ends with
    // ";".
    EXPECT_EQ(LineaParametrosMenu(QStringLiteral("42")),
              QStringLiteral(" ; @server=SRV01\\QUIRVEX; @dbname=EMPRESA; @usuario=ana; @Password=s3creta; "
                             "@ParametroAdicional=42; quir@ ; @UsuarioLogeado = ana; @Caja=2;"));
}

TEST_F(LanzamientoMenu, TheLineReadsBackWithTheLaunchKeyGrammar) {
    const QString linea = LineaParametrosMenu(QStringLiteral("VENTAS 7"));
    const struct {
        const char* clave;
        QString valor;
    } claves[] = {{"@ParametroAdicional", QStringLiteral("VENTAS 7")},
                  {"@Server", QStringLiteral("SRV01\\QUIRVEX")},
                  {"@DbName", QStringLiteral("EMPRESA")},
                  {"@Usuario", QStringLiteral("ana")},
                  {"@UsuarioLogeado", QStringLiteral("ana")},
                  {"@Password", QStringLiteral("s3creta")},
                  {"@Caja", QStringLiteral("2")}};
    for (const auto& c : claves)
        EXPECT_EQ(leerClave(linea, QString::fromLatin1(c.clave)), c.valor) << c.clave;
}

TEST_F(LanzamientoMenu, APasswordWithASemicolonCutsItsValue) {
    DatosSesion().ClaveUsuario = QStringLiteral("a;b");
    // The grammar stops at the first ";", so the password "a;b" reads back as "a".
    EXPECT_EQ(leerClave(LineaParametrosMenu(QString()), QStringLiteral("@Password")), QStringLiteral("a"));
}

TEST_F(LanzamientoMenu, StartsTheProgramAndHandsItTheLine) {
    const struct {
        QString programa;
        QString parametro;
        // A parameter with blanks loses its first word, so "Cliente 15" becomes "15" and "a b c"
        // becomes "b c"; a one-word parameter stays. The program is named plainly, after "SHELL:",
        // or as a full path after "SHELL ".
        QString usado;
    } casos[] = {
        {QStringLiteral("eco1"), QStringLiteral("Cliente 15"), QStringLiteral("15")},
        {QStringLiteral("SHELL:eco2"), QStringLiteral("15"), QStringLiteral("15")},
        {QStringLiteral("SHELL ") + carpeta.file(QStringLiteral("eco3")), QStringLiteral("a b c"),
         QStringLiteral("b c")},
    };
    int n = 0;
    for (const auto& c : casos) {
        const QString ruta = programaEco(QStringLiteral("eco%1").arg(++n));
        QString parametro = c.parametro;
        std::int32_t id = 0;
        MenuExes(c.programa, parametro, id);
        EXPECT_EQ(parametro, c.usado) << "the caller's variable changes";
        EXPECT_GT(id, 0) << c.programa.toStdString();
        const QString recibido = esperarArchivo(ruta + QStringLiteral(".txt"));
        // The received text lacks the line's leading blank, so one is put back before comparing.
        EXPECT_EQ(QStringLiteral(" ") + recibido, LineaParametrosMenu(c.usado)) << c.programa.toStdString();
        EXPECT_EQ(leerClave(recibido, QStringLiteral("@ParametroAdicional")), c.usado);
    }
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_F(LanzamientoMenu, AProgramThatDoesNotStartGoesToTheHandler) {
    QString parametro;
    std::int32_t id = 0;
    // Ignorar: the start is passed over and the operator is told nothing was started.
    dialogos.answerMessage(platform::answer::Ignore);
    dialogos.answerMessage(platform::answer::OK);
    MenuExes(QStringLiteral("no_existe"), parametro, id);
    // id stays 0 when nothing started.
    EXPECT_EQ(id, 0);
    ASSERT_EQ(dialogos.shown().size(), 2u);
    EXPECT_TRUE(dialogos.shown()[0].title.endsWith(QStringLiteral(" - MenuExes Aviso al operador!!! - 2 ")));
    EXPECT_EQ(dialogos.last().text,
              QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
    EXPECT_EQ(dialogos.last().title, QStringLiteral("Atención"));
    EXPECT_EQ(dialogos.last().icon, platform::Icon::Critical);

    // Abortar: MenuExes ends without the message.
    dialogos.clear();
    dialogos.answerMessage(platform::answer::Abort);
    MenuExes(QStringLiteral("no_existe"), parametro, id);
    // Abort shows only the handler's box.
    EXPECT_EQ(dialogos.shown().size(), 1u);
}
