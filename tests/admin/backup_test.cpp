// respaldar and restaurar on real files, with the situations that lose rows when a database in
// write-ahead-log mode is copied as a file: a program writing meanwhile, and a killed program
// that left committed rows in the log.
#include "admin/backup.h"

#include "admin_run.h"
#include "database_reader.h"
#include "support/temp_folder.h"

#include "ado/sqlite/text_collation.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using admin_testing::queryValue;
using admin_testing::runAdmin;

namespace {

// A connection of the test's own, writing as a program does: write-ahead log, no automatic
// checkpoint, so committed rows stay in the -wal file.
sqlite3* openWriter(const QString& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ado::sqlite::registerTextCollation(db);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    return db;
}

// Inserts rows `first`..`last` of BRELKATO in one transaction.
int insertRows(sqlite3* db, int first, int last) {
    QByteArray sql = "BEGIN;";
    for (int code = first; code <= last; ++code)
        sql += QStringLiteral("INSERT INTO BRELKATO VALUES('%1', 'Tipo %1');").arg(code).toUtf8();
    sql += "COMMIT;";
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

QString newDatabase(const testing_support::TempFolder& folder, const QString& name) {
    const QString path = folder.file(name);
    const auto made = runAdmin({QStringLiteral("nueva"), path});
    EXPECT_EQ(made.code, 0) << made.err.toStdString();
    return path;
}

QString rowCount(const QString& path) {
    return queryValue(path, QStringLiteral("SELECT count(*) FROM BRELKATO")).value_or(QString());
}

QString integrity(const QString& path) {
    return runAdmin({QStringLiteral("verificar"), path}).out.trimmed();
}

// A program holding the database in another process: it commits rows `first`..`last` into the
// log, says so through a pipe and waits to be killed.
pid_t holdInAnotherProcess(const QString& path, int first, int last) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        sqlite3* db = openWriter(path);
        const char done = insertRows(db, first, last) == SQLITE_OK ? 'y' : 'n';
        if (write(ready[1], &done, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char done = 0;
    EXPECT_EQ(read(ready[0], &done, 1), 1);
    close(ready[0]);
    EXPECT_EQ(done, 'y');
    return child;
}

void kill9(pid_t child) {
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

// The copy holds one consistent state: rows committed only into the log before it started,
// and whole transactions (two rows each) of the writer that goes on meanwhile.
TEST(adminBackup, RespaldarWhileAnotherConnectionWritesCopiesOneConsistentState) {
    testing_support::TempFolder folder;
    const QString base = newDatabase(folder, QStringLiteral("empresa.db"));
    sqlite3* writer = openWriter(base);
    ASSERT_EQ(insertRows(writer, 1000, 1099), SQLITE_OK);
    ASSERT_GT(QFileInfo(base + QStringLiteral("-wal")).size(), 0);

    std::atomic<bool> stop = false;
    std::atomic<int> committed = 100;
    std::thread writing([&] {
        for (int code = 2000; !stop && code < 9000; code += 2)
            if (insertRows(writer, code, code + 1) == SQLITE_OK)
                committed += 2;
    });
    std::vector<QString> backups;
    for (int i = 0; i < 5; ++i) {
        backups.push_back(folder.file(QStringLiteral("copia-%1.db").arg(i)));
        const auto run = runAdmin({QStringLiteral("respaldar"), base, backups.back()});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
    }
    stop = true;
    writing.join();
    sqlite3_close(writer);

    for (const QString& backup : backups) {
        const int rows = rowCount(backup).toInt();
        EXPECT_GE(rows, 100) << backup.toStdString();
        EXPECT_LE(rows, committed.load());
        EXPECT_EQ(rows % 2, 0) << "half a transaction in " << backup.toStdString();
        EXPECT_EQ(integrity(backup), QStringLiteral("ok"));
        // One file: no log beside it, none needed.
        EXPECT_FALSE(QFile::exists(backup + QStringLiteral("-wal")));
        EXPECT_EQ(queryValue(backup, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    }
}

// A program killed with 12 rows committed into the log since the 13-row backup: restaurar gives
// back exactly the backup, and no log or shared-memory file of the replaced database remains.
TEST(adminBackup, RestaurarAfterAKilledProgramGivesExactlyTheBackup) {
    testing_support::TempFolder folder;
    const QString base = newDatabase(folder, QStringLiteral("empresa.db"));
    sqlite3* first = openWriter(base);
    ASSERT_EQ(insertRows(first, 1, 13), SQLITE_OK);
    sqlite3_close(first);
    const QString backup = folder.file(QStringLiteral("copia.db"));
    ASSERT_EQ(runAdmin({QStringLiteral("respaldar"), base, backup}).code, 0);

    const pid_t program = holdInAnotherProcess(base, 14, 25);
    const auto refused = runAdmin({QStringLiteral("restaurar"), backup, base});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("esta abierta por un programa")))
        << refused.err.toStdString();
    EXPECT_EQ(rowCount(base), QStringLiteral("25"));

    kill9(program);
    ASSERT_GT(QFileInfo(base + QStringLiteral("-wal")).size(), 0) << "the killed program's log";
    ASSERT_TRUE(QFile::exists(base + QStringLiteral("-shm")));

    const auto restored = runAdmin({QStringLiteral("restaurar"), backup, base});
    ASSERT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("-shm")));
    EXPECT_EQ(rowCount(base), QStringLiteral("13"));
    EXPECT_EQ(queryValue(base, QStringLiteral("SELECT group_concat(trim(codigo), ',') FROM "
                                              "(SELECT codigo FROM BRELKATO ORDER BY CAST(codigo AS int))")),
              QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13"));
    EXPECT_EQ(integrity(base), QStringLiteral("ok"));
    // The program's mode again, so programs keep reading while another writes.
    EXPECT_EQ(queryValue(base, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
}

// Wrong inputs are refused before anything changes.
TEST(adminBackup, RefusalsChangeNothing) {
    testing_support::TempFolder folder;
    const QString base = newDatabase(folder, QStringLiteral("empresa.db"));
    sqlite3* writer = openWriter(base);
    ASSERT_EQ(insertRows(writer, 1, 3), SQLITE_OK);
    sqlite3_close(writer);
    const QString text = folder.file(QStringLiteral("notas.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    struct Case {
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
        {{QStringLiteral("restaurar"), text, base}, QStringLiteral("no es una base de datos SQLite")},
        {{QStringLiteral("restaurar"), folder.file(QStringLiteral("falta.db")), base},
         QStringLiteral("no existe")},
        {{QStringLiteral("respaldar"), base, text}, QStringLiteral("ya existe; no se sobrescribe")},
        {{QStringLiteral("respaldar"), text, folder.file(QStringLiteral("c.db"))},
         QStringLiteral("no es una base de datos SQLite")},
        {{QStringLiteral("respaldar"), folder.file(QStringLiteral("falta.db")),
          folder.file(QStringLiteral("c.db"))},
         QStringLiteral("no existe")},
        {{QStringLiteral("restaurar"), base}, QStringLiteral("restaurar espera dos argumentos")},
    };
    for (const Case& c : cases) {
        const auto run = runAdmin(c.arguments);
        EXPECT_NE(run.code, 0) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    EXPECT_EQ(rowCount(base), QStringLiteral("3"));
    EXPECT_EQ(QFileInfo(text).size(), 4096);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("c.db"))));
}
