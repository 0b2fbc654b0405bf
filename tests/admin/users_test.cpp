/*
 * Tests admin::saveUser against the demo SQLite database, made fresh in a temporary folder for
 * each case: adding a user, changing a password by a name matched regardless of letter case,
 * apostrophes in names, passwords of any character, rejected arguments and files that are no
 * usable database. The fixture reads rows back straight from TA_USUARIOS and deciphers the
 * password with Utilidades::Desencriptar, so every check compares plain text. Rejections arrive as
 * AdminError, whose kind is BadArguments for a bad name or password and Failure for a file that
 * cannot be used.
 */
#include "admin/admin_error.h"
#include "admin/demo.h"
#include "admin/sqlite_file.h"
#include "admin/users.h"
#include "commonlib/utilidades.h"
#include "database_reader.h"
#include "support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

using admin::AdminError;
using admin::UserChange;
using admin_testing::queryRows;
using admin_testing::queryValue;

namespace {

class adminUsers : public ::testing::Test {
protected:
    // createDemo writes the demo into the fixture's folder and mainFile is the path every case
    // works on; the later cases rely on the demo already holding the users ADMIN and OPERADOR.
    void SetUp() override { database = admin::createDemo(folder.path()).mainFile; }

    // Nombre, SISTEMA, deciphered password and Administrador of every row of that name.
    QList<QStringList> rowsOf(const QString& name) {
        // The name is pasted into the SQL literal as given, so a caller must double an apostrophe
        // itself; ORDER BY SISTEMA fixes the order when one name has several rows.
        QList<QStringList> rows = queryRows(
            database, QStringLiteral("SELECT Nombre, SISTEMA, Password, Administrador FROM TA_USUARIOS WHERE "
                                     "Nombre = '%1' ORDER BY SISTEMA")
                          .arg(name));
        // Column 2 is Password, deciphered in place so it compares with the plain text given to
        // saveUser.
        for (QStringList& row : rows)
            row[2] = commonlib::Utilidades().Desencriptar(row[2]);
        return rows;
    }

    QString userCount() {
        // An empty string when the query yields no value, so the comparison still runs instead of
        // failing on an empty optional.
        return queryValue(database, QStringLiteral("SELECT COUNT(*) FROM TA_USUARIOS")).value_or(QString());
    }

    // Declared before database and holds the demo's files for the life of the case.
    testing_support::TempFolder folder;
    QString database;
};

} // namespace

TEST_F(adminUsers, AddsThenChangesTheSameUser) {
    // The blanks around the name are trimmed: the stored name is "Juan Perez", with SISTEMA QUIR
    // and Administrador 0.
    EXPECT_EQ(admin::saveUser(database, QStringLiteral("  Juan Perez  "), QStringLiteral("primera")),
              UserChange::Added);
    const QStringList added{QStringLiteral("Juan Perez"), QStringLiteral("QUIR"), QStringLiteral("primera"),
                            QStringLiteral("0")};
    EXPECT_EQ(rowsOf(QStringLiteral("Juan Perez")), QList<QStringList>{added});

    // Another letter case names the same user, as at sign-in; the stored name is kept.
    EXPECT_EQ(admin::saveUser(database, QStringLiteral("JUAN PEREZ"), QStringLiteral("Segunda Clave")),
              UserChange::Changed);
    // Only the password differs from the added row, which shows the name keeps the case it was
    // first stored with.
    QStringList changed = added;
    changed[2] = QStringLiteral("Segunda Clave");
    EXPECT_EQ(rowsOf(QStringLiteral("Juan Perez")), QList<QStringList>{changed});
}

// The apostrophe is stored as part of the name and matched case-insensitively like any other
// letter.
TEST_F(adminUsers, ApostropheInANameIsPartOfTheName) {
    EXPECT_EQ(admin::saveUser(database, QStringLiteral("O'Brien"), QStringLiteral("uno")), UserChange::Added);
    EXPECT_EQ(admin::saveUser(database, QStringLiteral("o'brien"), QStringLiteral("dos")),
              UserChange::Changed);
    // rowsOf pastes the name into a literal, so the apostrophe is doubled here to query O'Brien.
    EXPECT_EQ(rowsOf(QStringLiteral("O''Brien")).value(0).value(2), QStringLiteral("dos"));
    EXPECT_EQ(rowsOf(QStringLiteral("O''Brien")).size(), 1);
}

TEST_F(adminUsers, ChangingAPasswordKeepsTheRestOfTheUserAndEveryRowOfTheName) {
    // A second ADMIN row under another SISTEMA; tryExecute answers an empty string when the
    // statement worked.
    ASSERT_EQ(admin_testing::tryExecute(database,
                                        QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, SISTEMA, Password) "
                                                       "VALUES ('ADMIN', 'qm731xa', 'viejo')")),
              QString());
    // The lower-case name reaches both ADMIN rows.
    EXPECT_EQ(admin::saveUser(database, QStringLiteral("admin"), QStringLiteral("nueva")),
              UserChange::Changed);
    const QList<QStringList> rows = rowsOf(QStringLiteral("ADMIN"));
    ASSERT_EQ(rows.size(), 2);
    // The failure message names the SISTEMA of the row that kept its old password.
    for (const QStringList& row : rows)
        EXPECT_EQ(row[2], QStringLiteral("nueva")) << row[1].toStdString();
    for (const QStringList& row : rows) // the administrator's own row is still the administrator's
        EXPECT_EQ(row[3], row[1] == u"QUIR" ? QStringLiteral("1") : QStringLiteral("0"))
            << row[1].toStdString();
}

TEST_F(adminUsers, PasswordsOfAnyCharacterRoundTrip) {
    // Non-ASCII letters, an apostrophe, a semicolon, surrounding blanks (kept in a password,
    // unlike a name) and a single character each have to survive ciphering and the SQL text.
    for (const char* password : {"ñandú 2026", "con'apostrofo", "punto;y coma", "  blancos  ", "x"}) {
        const QString plain = QString::fromUtf8(password);
        admin::saveUser(database, QStringLiteral("OPERADOR"), plain);
        EXPECT_EQ(rowsOf(QStringLiteral("OPERADOR")).value(0).value(2), plain) << password;
    }
}

TEST_F(adminUsers, BadArgumentsChangeNothing) {
    // Taken first so the end can show no failed call added a row.
    const QString before = userCount();
    // Empty name, blanks only (empty once trimmed), one character over UserNameSize, empty
    // password, and a password that only overflows after ciphering.
    const struct {
        QString name;
        QString password;
    } cases[] = {
        {QString(), QStringLiteral("clave")},
        {QStringLiteral("   "), QStringLiteral("clave")},
        {QString(admin::UserNameSize + 1, u'N'), QStringLiteral("clave")},
        {QStringLiteral("NUEVO"), QString()},
        {QStringLiteral("NUEVO"), QString(admin::PasswordSize, u' ')}, // too long once enciphered
    };
    for (const auto& c : cases) {
        try {
            admin::saveUser(database, c.name, c.password);
            // Reached only when saveUser returned instead of throwing.
            ADD_FAILURE() << "accepted " << c.name.toStdString() << " / " << c.password.toStdString();
        } catch (const AdminError& error) {
            EXPECT_EQ(error.kind(), AdminError::Kind::BadArguments) << error.message().toStdString();
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
    EXPECT_EQ(userCount(), before);
    // The longest name the column holds is accepted.
    EXPECT_EQ(admin::saveUser(database, QString(admin::UserNameSize, u'N'), QStringLiteral("c")),
              UserChange::Added);
}

// Four paths that are not a usable user database; each must fail with Failure and a message naming
// the reason.
TEST(adminUsersFile, MissingForeignOrUnrelatedFilesFail) {
    testing_support::TempFolder folder;
    const QString missing = folder.file(QStringLiteral("falta.db"));
    const QString text = folder.file(QStringLiteral("texto.db"));
    const QString other = folder.file(QStringLiteral("otra.db"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' carry no SQLite header, so the file exists but is no database.
        file.write(QByteArray(4096, 'x'));
    }
    // A real SQLite database, but one without TA_USUARIOS.
    admin::SqliteFile(other).runScript(QStringLiteral("CREATE TABLE otra (x int);"), QStringLiteral("otra"));
    // The folder itself counts as a missing database, not as a file of the wrong kind.
    const struct {
        QString path;
        const char* messagePart;
    } cases[] = {
        {missing, "No existe la base de datos"},
        {folder.path(), "No existe la base de datos"},
        {text, "no es un archivo de base de datos SQLite"},
        {other, "no tiene la tabla TA_USUARIOS"},
    };
    for (const auto& c : cases) {
        try {
            admin::saveUser(c.path, QStringLiteral("JUAN"), QStringLiteral("clave"));
            ADD_FAILURE() << "accepted " << c.path.toStdString();
        } catch (const AdminError& error) {
            EXPECT_EQ(error.kind(), AdminError::Kind::Failure);
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.messagePart)))
                << error.message().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(missing)); // never created by a change of user
}
