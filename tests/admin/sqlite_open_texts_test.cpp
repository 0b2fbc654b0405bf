// The operator reads in Spanish the failures the program itself detects on a SQLite file: a file
// that is not there, one that is not a database, one it may not write.
#include "admin_run.h"
#include "support/temp_folder.h"

#include "ado/connection.h"
#include "ado/sqlite/sqlite_errors.h"
#include "platform/runtime_error.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// The first error record of a failed open of `path` through the SQLite provider.
QString openFailure(const QString& path) {
    ado::Connection connection;
    try {
        connection.Open(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(path));
    } catch (const platform::RuntimeError&) {
        return connection.Errors().Count() > 0 ? connection.Errors()[0].Description
                                               : QStringLiteral("<sin registro>");
    }
    return QStringLiteral("<se abrio>");
}

} // namespace

TEST(sqliteOpenTexts, AMissingFileAndAFileThatIsNotADatabaseAreToldInSpanish) {
    testing_support::TempFolder folder;
    const QString missing = folder.file(QStringLiteral("falta.db"));
    EXPECT_EQ(openFailure(missing),
              QStringLiteral("El archivo de base de datos '%1' no existe.").arg(missing));

    const QString text = folder.file(QStringLiteral("notas.db"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(openFailure(text), QStringLiteral("El archivo no es una base de datos SQLite."));
}

// SQLite's refusal to write, as the provider reports it (a connection opened read-only stands for
// a file or folder the user may not write, which root, running the tests, always may).
TEST(sqliteOpenTexts, AReadOnlyDatabaseIsToldInSpanish) {
    testing_support::TempFolder folder;
    const QString base = folder.file(QStringLiteral("empresa.db"));
    ASSERT_EQ(admin_testing::runAdmin({QStringLiteral("nueva"), base}).code, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(base).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_extended_result_codes(db, 1);
    const int rc = sqlite3_exec(db, "CREATE TABLE t (a)", nullptr, nullptr, nullptr);
    ASSERT_EQ(rc & 0xff, SQLITE_READONLY);
    const auto failure = ado::sqlite::failureOf(db, rc);
    sqlite3_close(db);
    ASSERT_FALSE(failure.records().empty());
    EXPECT_EQ(
        failure.records()[0].Description,
        QStringLiteral("No se puede escribir en la base de datos: el archivo, su carpeta o su diario (-wal, "
                       "-shm) son de solo lectura para este usuario."));
}
