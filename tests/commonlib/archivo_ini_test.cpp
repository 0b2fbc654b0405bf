#include "commonlib/archivo_ini.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

using commonlib::ArchivoIni;
using testing_support::TempFolder;

TEST(LeerIni, ReadsSectionsAndKeysWithoutRegardToCase) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("qm731xa.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; estilos por usuario\r\n[OPERADOR_DEMOStyles]\r\nStyles = 2.6 \r\n\r\n"
               "[Se\xF1or]\r\nclave=\"con comillas\"\r\nVac\xEDo=\r\n");
    file.close();
    const ArchivoIni ini;
    struct Case {
        QString seccion, clave, defecto, esperado;
    } cases[] = {
        {QStringLiteral("operador_demostyles"), QStringLiteral("STYLES"), QStringLiteral("4"),
         QStringLiteral("2.6")},
        {QStringLiteral("SEÑOR"), QStringLiteral("clave"), {}, QStringLiteral("con comillas")},
        {QStringLiteral("Señor"), QStringLiteral("vacío"), QStringLiteral("x"), QString()},
        {QStringLiteral("Señor"), QStringLiteral("Styles"), QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral("OtraSeccion"), QStringLiteral("Styles"), QStringLiteral("4"), QStringLiteral("4")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.LeerIni(path, c.seccion, c.clave, c.defecto), c.esperado)
            << c.seccion.toStdString() << "/" << c.clave.toStdString();
}

TEST(LeerIni, MissingFileGivesTheDefault) {
    TempFolder folder;
    const ArchivoIni ini;
    EXPECT_EQ(ini.LeerIni(folder.file(QStringLiteral("no-existe.ini")), QStringLiteral("S"),
                          QStringLiteral("K"), QStringLiteral("4")),
              QStringLiteral("4"));
}

TEST(LeerIni, BareNameIsLookedForInTheApplicationFolder) {
    TempFolder folder;
    platform::writeTextLines(folder.file(QStringLiteral("QM731XA.INI")),
                             {QStringLiteral("[USUARIOStyles]"), QStringLiteral("Styles=3")});
    const QByteArray saved = qgetenv("BRELKATO_HOME");
    qputenv("BRELKATO_HOME", folder.path().toLocal8Bit());
    EXPECT_EQ(ArchivoIni().LeerIni(QStringLiteral("qm731xa.ini"), QStringLiteral("usuarioStyles"),
                                   QStringLiteral("Styles"), QStringLiteral("1")),
              QStringLiteral("3"));
    saved.isEmpty() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", saved);
}
