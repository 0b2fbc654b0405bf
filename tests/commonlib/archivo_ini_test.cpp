/*
 * Tests ArchivoIni::LeerIni, which returns the value of a key in a section of an INI file, or the
 * caller's default when there is none. The cases cover matching section and key names without
 * regard to letter case, trimming blanks around keys and values, removing the double quotes around
 * a value, an empty value winning over the default, and a missing file, section or key giving the
 * default. A bare file name is looked up through the BRELKATO_HOME and XDG_CONFIG_HOME environment
 * variables. The tests point these at temporary folders and put them back afterwards; a full path
 * reads only the file it names.
 */
#include "commonlib/archivo_ini.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using commonlib::ArchivoIni;
using testing_support::TempFolder;

TEST(LeerIni, ReadsSectionsAndKeysWithoutRegardToCase) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("qm731xa.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The written file has CRLF line endings, a leading comment line, blanks around the equals
    // sign and after the value, a quoted value and a key with nothing after its equals sign, so
    // the cases below can check how each is read.
    file.write("; estilos por usuario\r\n[OPERADOR_DEMOStyles]\r\nStyles = 2.6 \r\n\r\n"
               "[Se\xF1or]\r\nclave=\"con comillas\"\r\nVac\xEDo=\r\n");
    file.close();
    const ArchivoIni ini;
    // Each case is section, key, default and expected result. The third expects empty text
    // although its default is "x", because the key exists with an empty value. The fourth falls
    // back to its default because the key is absent from that section, and the fifth because the
    // whole section is absent.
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
    // The file on disk is named in upper case and the lookup below uses lower case, and the test
    // expects the bare-name search to find it.
    platform::writeTextLines(folder.file(QStringLiteral("QM731XA.INI")),
                             {QStringLiteral("[USUARIOStyles]"), QStringLiteral("Styles=3")});
    // The old value is saved so it can be put back at the end; an empty saved value is treated as
    // unset, so the variable is removed instead.
    const QByteArray saved = qgetenv("BRELKATO_HOME");
    qputenv("BRELKATO_HOME", folder.path().toLocal8Bit());
    EXPECT_EQ(ArchivoIni().LeerIni(QStringLiteral("qm731xa.ini"), QStringLiteral("usuarioStyles"),
                                   QStringLiteral("Styles"), QStringLiteral("1")),
              QStringLiteral("3"));
    saved.isEmpty() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", saved);
}

// The user's own file, in their configuration folder, is read before the application folder's;
// a key it lacks still comes from the application folder.
TEST(LeerIni, UsersConfigurationFileComesBeforeTheApplicationFolders) {
    TempFolder application;
    TempFolder configHome;
    platform::writeTextLines(application.file(QStringLiteral("qm731xa.ini")),
                             {QStringLiteral("[ODBC]"), QStringLiteral("DriverSQLServer=FreeTDS"),
                              QStringLiteral("DriverOracle=Oracle 19")});
    // The user's copy sits in a brelkato subfolder of XDG_CONFIG_HOME and names its section
    // [odbc], so the section still matches the ODBC lookups below when spelled in another case.
    ASSERT_TRUE(QDir().mkpath(configHome.file(QStringLiteral("brelkato"))));
    platform::writeTextLines(
        configHome.file(QStringLiteral("brelkato/QM731XA.INI")),
        {QStringLiteral("[odbc]"), QStringLiteral("DriverSQLServer=/opt/tds/libtdsodbc.so")});
    const QByteArray savedHome = qgetenv("BRELKATO_HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("BRELKATO_HOME", application.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    const ArchivoIni ini;
    // DriverSQLServer is in both files; the value from the user's file wins.
    EXPECT_EQ(ini.LeerIni(QStringLiteral("qm731xa.ini"), QStringLiteral("ODBC"),
                          QStringLiteral("DriverSQLServer"), QString()),
              QStringLiteral("/opt/tds/libtdsodbc.so"));
    EXPECT_EQ(ini.LeerIni(QStringLiteral("qm731xa.ini"), QStringLiteral("ODBC"),
                          QStringLiteral("DriverOracle"), QString()),
              QStringLiteral("Oracle 19"));
    // A key that is in neither file gives the default only after both files have been searched.
    EXPECT_EQ(ini.LeerIni(QStringLiteral("qm731xa.ini"), QStringLiteral("ODBC"), QStringLiteral("Otra"),
                          QStringLiteral("defecto")),
              QStringLiteral("defecto"));
    // A path names one file: the user's folder plays no part.
    EXPECT_EQ(ini.LeerIni(application.file(QStringLiteral("qm731xa.ini")), QStringLiteral("ODBC"),
                          QStringLiteral("DriverSQLServer"), QString()),
              QStringLiteral("FreeTDS"));
    savedHome.isEmpty() ? qunsetenv("BRELKATO_HOME") : qputenv("BRELKATO_HOME", savedHome);
    savedConfig.isEmpty() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
}
