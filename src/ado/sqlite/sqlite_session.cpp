#include "sqlite_session.h"

#include "../tsql/tsql_tokens.h"
#include "ado/constants.h"
#include "declared_type.h"
#include "network_share.h"
#include "sql_rewriter.h"
#include "sqlite_cursor.h"
#include "sqlite_errors.h"
#include "sqlite_functions.h"
#include "sqlite_handles.h"
#include "sqlite_values.h"
#include "text_collation.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace ado::sqlite {

namespace {

using detail::Row;
using platform::Value;

bool isStatementStart(const QByteArray& word) {
    static const char* const words[] = {"INSERT", "UPDATE", "DELETE",  "SELECT",   "CREATE", "DROP",
                                        "ALTER",  "BEGIN",  "COMMIT",  "ROLLBACK", "WITH",   "REPLACE",
                                        "PRAGMA", "VACUUM", "ANALYZE", "END",      "SET",    "GO"};
    for (const char* w : words)
        if (word.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray wordAt(const char* text, const char* end) {
    const char* p = text;
    while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
        ++p;
    return QByteArray(text, static_cast<qsizetype>(p - text));
}

const char* skipBlanks(const char* p, const char* end) {
    for (;;) {
        while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == ';'))
            ++p;
        if (p + 1 < end && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
            continue;
        }
        if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            const char* close = p + 2;
            while (close + 1 < end && !(close[0] == '*' && close[1] == '/'))
                ++close;
            p = close + 1 < end ? close + 2 : end;
            continue;
        }
        return p;
    }
}

enum class TransactionCommand { None, Begin, Commit, Rollback };

class SqliteSession final : public detail::Session {
public:
    explicit SqliteSession(Database database)
        : database_(std::move(database)), readers_(std::make_shared<ReaderPool>()) {}

    ~SqliteSession() override {
        if (!sqlite3_get_autocommit(db()))
            sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    QString providerName() const override { return QStringLiteral("SQLite"); }

    void prepareConnection() {
        sqlite3* handle = db();
        sqlite3_extended_result_codes(handle, 1);
        registerSqlServerFunctions(handle);
        run("PRAGMA foreign_keys = ON");
        setCommandTimeout(30);
        // Reading the schema here also proves the file is a database.
        upgradeOldCollations();
        useWriteAheadLog();
        resetSizeChecks();
        sqlite3_set_authorizer(handle, &SqliteSession::noteWrittenTable, this);
    }

    detail::ExecuteResult execute(const QString& sql) override {
        refuseUnsupported(sql);
        followSchemaChanges();
        const QByteArray text = rewriteSql(sql).toUtf8();
        const char* p = text.constData();
        const char* const end = p + text.size();
        detail::ExecuteResult result;
        std::unique_ptr<detail::Cursor> firstResult;
        bool schemaChanged = false;
        bool journalMayHaveChanged = false;
        while ((p = skipBlanks(p, end)) < end) {
            if (const char* after = transactionCommand(p, end)) {
                p = after;
                continue;
            }
            if (const char* after = sessionOption(p, end)) {
                p = after;
                continue;
            }
            const char* tail = nullptr;
            Statement statement = prepare(p, end, &tail);
            if (!statement) {
                p = tail;
                continue;
            }
            const bool last = skipBlanks(tail, end) >= end;
            const QByteArray first = wordAt(p, end).toUpper();
            schemaChanged = schemaChanged || first == "CREATE" || first == "ALTER" || first == "DROP";
            journalMayHaveChanged = journalMayHaveChanged || first == "PRAGMA";
            const char* const start = p;
            p = tail;
            const bool returnsRows = sqlite3_column_count(statement.get()) > 0;
            if (returnsRows && last && !firstResult && sqlite3_stmt_readonly(statement.get())) {
                // The result a recordset reads: on a reading connection of its own when it can.
                if (auto cursor = openOnReader(start, tail)) {
                    firstResult = std::move(cursor);
                    continue;
                }
            }
            const int rc = sqlite3_step(statement.get());
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                auto failure = failureOf(db(), rc);
                statement.reset();
                if (schemaChanged)
                    resetSizeChecksQuietly();
                throw failure;
            }
            if (first == "INSERT" || first == "UPDATE" || first == "DELETE" || first == "REPLACE")
                result.affected = std::max(result.affected, 0L) + sqlite3_changes(db());
            if (returnsRows && !firstResult) {
                // Read whole, once: a result in the middle of a batch (the statements after it run
                // now), one read inside a transaction, or one of a statement that writes.
                firstResult = readWhole(db(), statement.get(), rc);
            } else if (rc == SQLITE_ROW) {
                while (sqlite3_step(statement.get()) == SQLITE_ROW) {
                }
            }
        }
        if (schemaChanged)
            resetSizeChecks();
        if (journalMayHaveChanged)
            snapshots_ = journalIsWriteAhead();
        result.cursor = std::move(firstResult);
        return result;
    }

    long executeWithParameters(const QString& sql, const std::vector<Value>& parameters) override {
        refuseUnsupported(sql);
        followSchemaChanges();
        const QByteArray text = rewriteSql(sql).toUtf8();
        const char* tail = nullptr;
        Statement statement = prepare(text.constData(), text.constData() + text.size(), &tail);
        if (!statement)
            return 0;
        for (std::size_t i = 0; i < parameters.size(); ++i)
            bindValue(statement.get(), static_cast<int>(i + 1), parameters[i]);
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw failureOf(db(), rc);
        return sqlite3_changes(db());
    }

    void beginTransaction() override {
        syncTransactionCount();
        if (transactionCount_ == 0)
            run("BEGIN IMMEDIATE");
        ++transactionCount_;
    }

    void commit() override {
        syncTransactionCount();
        if (transactionCount_ == 0)
            throw providerFailure(3902, QStringLiteral("25000"),
                                  QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN "
                                                 "TRANSACTION."),
                                  errors::CommandFailed);
        if (transactionCount_ == 1)
            run("COMMIT");
        --transactionCount_;
    }

    void rollback() override {
        syncTransactionCount();
        if (transactionCount_ == 0)
            throw providerFailure(
                3903, QStringLiteral("25000"),
                QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN "
                               "TRANSACTION."),
                errors::CommandFailed);
        run("ROLLBACK");
        transactionCount_ = 0;
    }

    bool inTransaction() const override { return !sqlite3_get_autocommit(db()); }

    void setCommandTimeout(long seconds) override {
        // A writer waits this long for another workstation's transaction before giving up with
        // the lock time-out error: the command time-out, at most five seconds.
        const long wait = seconds <= 0 ? 5 : std::min(seconds, 5L);
        sqlite3_busy_timeout(db(), static_cast<int>(wait * 1000));
    }

    void setIsolationLevel(long) override {
        // SQLite transactions are serializable whatever level is asked for.
    }

    void setDefaultDatabase(const QString&) override {
        // One file is one database: the name (SQL Server's login convention) has nothing to select.
    }

    QString defaultDatabase() const override {
        const char* file = sqlite3_db_filename(db(), "main");
        return file ? QFileInfo(QString::fromUtf8(file)).completeBaseName() : QString();
    }

    std::vector<detail::SchemaTable> tables() override {
        std::vector<detail::SchemaTable> found;
        Statement statement =
            prepareText("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') ORDER BY name");
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            const QString name = columnText(statement.get(), 0);
            const QString type = columnText(statement.get(), 1);
            found.push_back(detail::SchemaTable{
                QString(), QString(), name,
                name.startsWith(QLatin1String("sqlite_"))
                    ? QStringLiteral("SYSTEM TABLE")
                    : (type == u"view" ? QStringLiteral("VIEW") : QStringLiteral("TABLE"))});
        }
        if (rc != SQLITE_DONE)
            throw failureOf(db(), rc);
        return found;
    }

    std::vector<detail::SchemaColumn> columns(const QString& table) override {
        std::vector<detail::SchemaColumn> found;
        for (const auto& candidate : tables()) {
            if (!table.isEmpty() && candidate.name.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            for (const auto& info : tableInfo(candidate.name)) {
                detail::SchemaColumn column;
                column.table = candidate.name;
                column.name = info.name;
                column.ordinal = info.ordinal;
                column.nullable = !info.notNull && info.keyOrder == 0;
                column.column = columnForDeclaredType(info.name, info.declaredType);
                found.push_back(std::move(column));
            }
        }
        return found;
    }

    std::vector<QString> primaryKey(const QString& table) override {
        std::vector<std::pair<int, QString>> key;
        QString name = QString(table).remove(u'[').remove(u']').remove(u'"');
        name = name.mid(name.lastIndexOf(u'.') + 1); // without owner or database
        for (const auto& info : tableInfo(name))
            if (info.keyOrder > 0)
                key.emplace_back(info.keyOrder, info.name);
        std::sort(key.begin(), key.end());
        std::vector<QString> names;
        for (auto& [order, name] : key)
            names.push_back(name);
        return names;
    }

private:
    // Reading connections not in use; a cursor hands its connection back when its result ends.
    struct ReaderPool {
        std::vector<Database> idle;
    };

    static void refuseUnsupported(const QString& sql) {
        const QString construct = unsupportedIdiom(sql);
        if (!construct.isEmpty())
            throw providerFailure(102, QStringLiteral("42000"),
                                  QStringLiteral("Incorrect syntax: the embedded SQLite database does not "
                                                 "support %1.")
                                      .arg(construct),
                                  errors::CommandFailed);
    }

    // Write-ahead logging lets a reading connection keep the snapshot its statement started on
    // while this connection (or another workstation) writes. A file that cannot take it (a
    // read-only folder, a network share) is read whole at each open instead.
    void useWriteAheadLog() {
        Statement mode = prepareText("PRAGMA journal_mode = WAL");
        snapshots_ = sqlite3_step(mode.get()) == SQLITE_ROW &&
                     columnText(mode.get(), 0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    }

    // A statement may have set another journal mode (PRAGMA journal_mode): without the
    // write-ahead log a reading connection would hold writers back, so results are read whole.
    bool journalIsWriteAhead() {
        Statement mode = prepareText("PRAGMA journal_mode");
        return sqlite3_step(mode.get()) == SQLITE_ROW &&
               columnText(mode.get(), 0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    }

    Database takeReader() {
        if (!readers_->idle.empty()) {
            Database reader = std::move(readers_->idle.back());
            readers_->idle.pop_back();
            return reader;
        }
        const char* file = sqlite3_db_filename(db(), "main");
        if (!file || !*file)
            return nullptr;
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(file, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        Database reader(raw, [](sqlite3* handle) { sqlite3_close_v2(handle); });
        if (rc != SQLITE_OK)
            return nullptr;
        sqlite3_extended_result_codes(raw, 1);
        registerSqlServerFunctions(raw);
        sqlite3_busy_timeout(raw, 5000);
        if (sqlite3_exec(raw, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
            return nullptr;
        return reader;
    }

    // A cursor over the statement text on a reading connection, or null when it cannot run there
    // (inside a transaction, without write-ahead log, or naming this connection's temporary
    // tables): the caller then reads it whole here.
    std::unique_ptr<detail::Cursor> openOnReader(const char* from, const char* to) {
        if (!snapshots_ || !sqlite3_get_autocommit(db()))
            return nullptr;
        // What only this connection knows (its last insert, its changes, its temporary objects)
        // is read here.
        const QByteArray text = QByteArray(from, static_cast<qsizetype>(to - from)).toLower();
        for (const char* local : {"last_insert_rowid", "changes(", "temp.", "sqlite_temp_"})
            if (text.contains(local))
                return nullptr;
        Database reader = takeReader();
        if (!reader)
            return nullptr;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(reader.get(), from, static_cast<int>(to - from), &raw, nullptr) != SQLITE_OK ||
            !raw) {
            sqlite3_finalize(raw);
            return nullptr;
        }
        std::weak_ptr<ReaderPool> pool = readers_;
        auto cursor = std::make_unique<SqliteCursor>(reader, Statement(raw), [pool](Database done) {
            if (auto alive = pool.lock(); alive && alive->idle.size() < 4)
                alive->idle.push_back(std::move(done));
        });
        cursor->start();
        return cursor;
    }

    // Files made by earlier versions declare their text columns COLLATE NOCASE, which this
    // program once redefined on its connections: their indexes may be in an order SQLite's own
    // NOCASE does not give. They are moved to the program's collation and their indexes rebuilt,
    // in one transaction; a file whose keys turn out repeated under it (codes that differ only by
    // an accent's letter case or by trailing blanks) is refused and left as it was.
    void upgradeOldCollations() {
        std::vector<std::pair<QString, QString>> changed; // name, new text
        {
            Statement entries = prepareText("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL");
            int rc;
            while ((rc = sqlite3_step(entries.get())) == SQLITE_ROW) {
                const QString text = columnText(entries.get(), 1);
                const QString renamed = withTextCollation(text);
                if (renamed != text)
                    changed.emplace_back(columnText(entries.get(), 0), renamed);
            }
            if (rc != SQLITE_DONE)
                throw failureOf(db(), rc);
        }
        if (changed.empty())
            return;
        const QString file = QString::fromUtf8(sqlite3_db_filename(db(), "main"));
        try {
            run("BEGIN IMMEDIATE");
            const long version = schemaVersion();
            run("PRAGMA writable_schema = ON");
            for (const auto& [name, text] : changed) {
                Statement update = prepareText("UPDATE sqlite_master SET sql = ?1 WHERE name = ?2");
                const QByteArray sqlText = text.toUtf8();
                const QByteArray nameText = name.toUtf8();
                sqlite3_bind_text(update.get(), 1, sqlText.constData(), static_cast<int>(sqlText.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_text(update.get(), 2, nameText.constData(), static_cast<int>(nameText.size()),
                                  SQLITE_TRANSIENT);
                const int rc = sqlite3_step(update.get());
                if (rc != SQLITE_DONE)
                    throw failureOf(db(), rc);
            }
            run(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1).toUtf8().constData());
            run("PRAGMA writable_schema = OFF");
            run("REINDEX");
            run("COMMIT");
        } catch (const detail::ProviderFailure& failure) {
            sqlite3_exec(db(), "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
            sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw providerFailure(
                SQLITE_ERROR, QStringLiteral("08001"),
                QStringLiteral(
                    "The database file '%1' was made by an earlier version and cannot be brought up "
                    "to date (%2). Its keys may repeat once letter case and trailing blanks are "
                    "ignored; correct them with another tool, or restore a backup copy.")
                    .arg(file, failure.description()),
                errors::ProviderFailure);
        }
    }

    // The schema text with every COLLATE NOCASE turned into the program's collation.
    static QString withTextCollation(const QString& text) {
        if (!text.contains(QLatin1String("NOCASE"), Qt::CaseInsensitive))
            return text;
        std::vector<tsql::Token> tokens = tsql::tokenize(text);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (!tsql::is(tokens[i], "COLLATE"))
                continue;
            const std::size_t name = tsql::nextSolid(tokens, i + 1);
            if (name < tokens.size() &&
                (tsql::is(tokens[name], "NOCASE") ||
                 (tokens[name].kind == tsql::Kind::Name &&
                  tokens[name]
                          .text.mid(1, tokens[name].text.size() - 2)
                          .compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)))
                tokens[name].text = QLatin1String(textCollationName);
        }
        return tsql::joined(tokens, 0, tokens.size());
    }

    struct ColumnInfo {
        QString name;
        QString declaredType;
        bool notNull = false;
        int keyOrder = 0;
        long ordinal = 0;
    };

    sqlite3* db() const { return database_.get(); }

    void run(const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db(), sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK)
            throw failureOf(db(), rc);
    }

    Statement prepareText(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db(), sql, -1, &raw, nullptr);
        if (rc != SQLITE_OK)
            throw failureOf(db(), rc);
        return Statement(raw);
    }

    // Prepares the next statement of a batch. SQL Server batches need no ";" between statements:
    // when SQLite stops at a word that starts a statement, the text before it is one statement.
    // A statement that writes into tables not yet given their size checks is prepared again
    // after they are: the checks are made for a table the first time this connection writes it.
    Statement prepare(const char* p, const char* end, const char** tail) {
        writtenTables_.clear();
        Statement statement = prepareOnce(p, end, tail);
        if (addSizeChecksForWrittenTables()) {
            statement.reset();
            statement = prepareOnce(p, end, tail);
        }
        return statement;
    }

    Statement prepareOnce(const char* p, const char* end, const char** tail) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db(), p, static_cast<int>(end - p), &raw, tail);
        if (rc == SQLITE_OK)
            return Statement(raw);
        const int offset = sqlite3_error_offset(db());
        if ((rc & 0xff) == SQLITE_ERROR && offset > 0 && offset < end - p &&
            isStatementStart(wordAt(p + offset, end))) {
            // Keep the original error in case the shorter text fails too.
            auto original = failureOf(db(), rc);
            raw = nullptr;
            const char* shortTail = nullptr;
            if (sqlite3_prepare_v2(db(), p, offset, &raw, &shortTail) == SQLITE_OK && raw) {
                *tail = p + offset;
                return Statement(raw);
            }
            sqlite3_finalize(raw);
            throw original;
        }
        throw failureOf(db(), rc);
    }

    // SQL Server's transaction statements, nesting as @@TRANCOUNT does; the pointer after the
    // statement, or null when the text does not start with one.
    const char* transactionCommand(const char* p, const char* end) {
        const QByteArray word = wordAt(p, end).toUpper();
        TransactionCommand command = TransactionCommand::None;
        if (word == "BEGIN")
            command = TransactionCommand::Begin;
        else if (word == "COMMIT")
            command = TransactionCommand::Commit;
        else if (word == "ROLLBACK")
            command = TransactionCommand::Rollback;
        if (command == TransactionCommand::None)
            return nullptr;
        const char* after = p + word.size();
        const char* next = skipBlanks(after, end);
        const QByteArray second = wordAt(next, end).toUpper();
        if (second == "TRAN" || second == "TRANSACTION" || second == "WORK")
            after = next + second.size();
        else if (command == TransactionCommand::Begin && !second.isEmpty() && second != "DEFERRED" &&
                 !isStatementStart(second))
            return nullptr;
        else if (second == "DEFERRED" || second == "IMMEDIATE" || second == "EXCLUSIVE" || second == "TO")
            return nullptr; // SQLite's own forms
        switch (command) {
        case TransactionCommand::Begin:
            beginTransaction();
            break;
        case TransactionCommand::Commit:
            commit();
            break;
        case TransactionCommand::Rollback:
            rollback();
            break;
        case TransactionCommand::None:
            break;
        }
        return after;
    }

    // SQL Server's session options (SET NOCOUNT ON, SET DATEFORMAT dmy, SET TRANSACTION ISOLATION
    // LEVEL ...) and the GO batch separator mean nothing here and are passed over; the pointer
    // after them, or null when the text does not start with one.
    const char* sessionOption(const char* p, const char* end) {
        const QByteArray word = wordAt(p, end).toUpper();
        if (word == "GO")
            return p + word.size();
        if (word != "SET")
            return nullptr;
        const char* next = skipBlanks(p + word.size(), end);
        const QByteArray option = wordAt(next, end).toUpper();
        if (option.isEmpty())
            return nullptr;
        next = skipBlanks(next + option.size(), end);
        if (option == "TRANSACTION") {
            // ISOLATION LEVEL and one or two words of level.
            for (const char* expected : {"ISOLATION", "LEVEL"}) {
                if (wordAt(next, end).toUpper() != expected)
                    return nullptr;
                next = skipBlanks(next + qstrlen(expected), end);
            }
            const QByteArray level = wordAt(next, end).toUpper();
            next += level.size();
            if (level == "READ" || level == "REPEATABLE") {
                next = skipBlanks(next, end);
                next += wordAt(next, end).size();
            }
            return next;
        }
        const char* value = next;
        while (next < end && !std::isspace(static_cast<unsigned char>(*next)) && *next != ';')
            ++next;
        return next > value ? next : nullptr;
    }

    void syncTransactionCount() {
        // SQLite ends a transaction by itself after some failures; the count follows.
        if (sqlite3_get_autocommit(db()))
            transactionCount_ = 0;
    }

    std::vector<ColumnInfo> tableInfo(const QString& table) {
        std::vector<ColumnInfo> infos;
        Statement statement =
            prepareText("SELECT name, type, \"notnull\", pk, cid FROM pragma_table_info(?1)");
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement.get(), 1, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
            infos.push_back(ColumnInfo{columnText(statement.get(), 0), columnText(statement.get(), 1),
                                       sqlite3_column_int(statement.get(), 2) != 0,
                                       sqlite3_column_int(statement.get(), 3),
                                       sqlite3_column_int(statement.get(), 4) + 1});
        if (rc != SQLITE_DONE)
            throw failureOf(db(), rc);
        return infos;
    }

    // SQLite keeps text of any length in a char(n) or varchar(n) column; SQL Server refuses it
    // with error 8152. The check is a pair of temporary triggers per table (insert and update),
    // created on this connection only, the first time it prepares a statement that writes the
    // table: the file itself is not changed, every statement and every recordset update goes
    // through them, opening a connection costs no schema scan, and they are made anew after the
    // schema changed.
    // The schema's version number changes with every table created or altered, by this
    // connection or by another workstation: the size checks are rebuilt when it moved.
    long schemaVersion() {
        Statement statement = prepareText("PRAGMA main.schema_version");
        const int rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW)
            throw failureOf(db(), rc);
        return static_cast<long>(sqlite3_column_int64(statement.get(), 0));
    }

    void followSchemaChanges() {
        if (schemaVersion() != checkedSchemaVersion_)
            resetSizeChecks();
    }

    // Called by SQLite while it prepares a statement: notes the tables of the file it would insert
    // into or update (this connection's temporary objects are not checked).
    static int noteWrittenTable(void* session, int action, const char* table, const char*,
                                const char* database, const char*) {
        if ((action == SQLITE_INSERT || action == SQLITE_UPDATE) && table && database &&
            std::strcmp(database, "main") == 0 && std::strncmp(table, "sqlite_", 7) != 0)
            static_cast<SqliteSession*>(session)->writtenTables_.insert(QString::fromUtf8(table));
        return SQLITE_OK;
    }

    // True when checks were added (the statement has to be prepared again to include them).
    bool addSizeChecksForWrittenTables() {
        std::set<QString> tables;
        tables.swap(writtenTables_);
        bool added = false;
        for (const QString& table : tables) {
            if (sizeCheckedTables_.insert(table).second) {
                addSizeChecks(table);
                added = true;
            }
        }
        return added;
    }

    // Drops the checks made so far; each table gets them again when next written.
    void resetSizeChecks() {
        checkedSchemaVersion_ = schemaVersion();
        sizeCheckedTables_.clear();
        Statement old =
            prepareText("SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND name LIKE "
                        "'brelkato_size_%'");
        std::vector<QByteArray> drops;
        while (sqlite3_step(old.get()) == SQLITE_ROW)
            drops.push_back("DROP TRIGGER temp.\"" + columnText(old.get(), 0).toUtf8() + "\"");
        old.reset();
        for (const QByteArray& drop : drops)
            run(drop.constData());
    }

    // The rules SQL Server's column types keep and SQLite's do not, for one table:
    //  - a text longer than char(n)/varchar(n) is refused (8152), unless only by trailing blanks,
    //    which are cut; char(n) is stored padded to n;
    //  - an int column refuses a text that is not an integer (245), a numeric one a text that is
    //    not a number (8114), a datetime one a text that is not a date (241); dates are stored as
    //    "yyyy-MM-dd HH:mm:ss" whatever form they were written in.
    // Refusals are BEFORE triggers; the cutting, padding and date form an AFTER trigger that
    // rewrites the row just written (tables with a rowid; recursive triggers are off, so it does
    // not run again). An update checks only the values it changes, so a row that already holds a
    // longer text (put there by another tool) can still be updated in its other columns.
    void addSizeChecks(const QString& table) {
        struct Check {
            QString condition;
            QString message;
            QString column; // quoted name
        };
        std::vector<Check> checks;
        QStringList fixesNeeded;
        QStringList fixes;
        for (const auto& info : tableInfo(table)) {
            const detail::Column column = columnForDeclaredType(info.name, info.declaredType);
            const QString name = QString(info.name).replace(u'"', QStringLiteral("\"\""));
            const QString value = QStringLiteral("NEW.\"%1\"").arg(name);
            const QString stored = u'"' + name + u'"';
            const long size = column.definedSize;
            switch (column.type) {
            case adChar:
            case adWChar:
            case adVarChar:
            case adVarWChar: {
                checks.push_back({QStringLiteral("length(rtrim(%1, ' ')) > %2").arg(value).arg(size),
                                  sizeCheckMarker + table, stored});
                const bool fixed = column.type == adChar || column.type == adWChar;
                fixesNeeded << (fixed ? QStringLiteral("length(%1) <> %2")
                                      : QStringLiteral("length(%1) > %2"))
                                   .arg(value)
                                   .arg(size);
                fixes << (fixed ? QStringLiteral("%1 = substr(%1 || '%2', 1, %3)")
                                      .arg(stored, QString(static_cast<qsizetype>(size), u' '))
                                      .arg(size)
                                : QStringLiteral("%1 = substr(%1, 1, %2)").arg(stored).arg(size));
                break;
            }
            case adInteger:
            case adSmallInt:
            case adUnsignedTinyInt:
            case adBigInt:
                checks.push_back(
                    {QStringLiteral("NOT brk_isnumber(%1, 1)").arg(value),
                     nativeErrorMessage(245, QStringLiteral("Conversion failed when converting a "
                                                            "varchar value to data type int "
                                                            "(column %1).")
                                                 .arg(info.name)),
                     stored});
                fixesNeeded << QStringLiteral("(typeof(%1) = 'text' AND trim(%1) = '')").arg(value);
                fixes << QStringLiteral(
                             "%1 = CASE WHEN typeof(%1) = 'text' AND trim(%1) = '' THEN 0 ELSE %1 END")
                             .arg(stored);
                break;
            case adNumeric:
            case adCurrency:
            case adDouble:
            case adSingle:
                checks.push_back(
                    {QStringLiteral("NOT brk_isnumber(%1, 0)").arg(value),
                     nativeErrorMessage(8114, QStringLiteral("Error converting data type varchar "
                                                             "to numeric (column %1).")
                                                  .arg(info.name)),
                     stored});
                fixesNeeded << QStringLiteral("(typeof(%1) = 'text' AND trim(%1) = '')").arg(value);
                fixes << QStringLiteral(
                             "%1 = CASE WHEN typeof(%1) = 'text' AND trim(%1) = '' THEN 0 ELSE %1 END")
                             .arg(stored);
                break;
            case adDBTimeStamp:
            case adDBDate:
                checks.push_back({QStringLiteral("NOT brk_isdate(%1)").arg(value),
                                  nativeErrorMessage(241, QStringLiteral("Conversion failed when converting "
                                                                         "date and/or time from character "
                                                                         "string (column %1).")
                                                              .arg(info.name)),
                                  stored});
                fixesNeeded << QStringLiteral(
                                   "(typeof(%1) IN ('text', 'integer') AND brk_date(%1) IS NOT %1)")
                                   .arg(value);
                fixes << QStringLiteral("%1 = brk_date(%1)").arg(stored);
                break;
            default:
                break;
            }
        }
        if (checks.empty())
            return;
        const QString quotedTable = QString(table).replace(u'"', QStringLiteral("\"\""));
        auto literal = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; };
        for (const char* event : {"INSERT", "UPDATE"}) {
            const bool update = qstrcmp(event, "UPDATE") == 0;
            QStringList when;
            QStringList body;
            for (const Check& check : checks) {
                const QString condition =
                    update
                        ? QStringLiteral("(%1 AND NEW.%2 IS NOT OLD.%2)").arg(check.condition, check.column)
                        : check.condition;
                when << condition;
                body << QStringLiteral("SELECT RAISE(ABORT, %1) WHERE %2;")
                            .arg(literal(check.message), condition);
            }
            run(QStringLiteral("CREATE TEMP TRIGGER \"brelkato_size_%1_%2\" BEFORE %1 ON main.\"%2\" WHEN %3 "
                               "BEGIN %4 END")
                    .arg(QLatin1String(event), quotedTable, when.join(QStringLiteral(" OR ")),
                         body.join(u' '))
                    .toUtf8()
                    .constData());
            if (!fixes.isEmpty() && hasRowid(table))
                run(QStringLiteral("CREATE TEMP TRIGGER \"brelkato_size_fix_%1_%2\" AFTER %1 ON main.\"%2\" "
                                   "WHEN %3 BEGIN UPDATE \"%2\" SET %4 WHERE rowid = NEW.rowid; END")
                        .arg(QLatin1String(event), quotedTable, fixesNeeded.join(QStringLiteral(" OR ")),
                             fixes.join(QStringLiteral(", ")))
                        .toUtf8()
                        .constData());
        }
    }

    bool hasRowid(const QString& table) {
        Statement statement = prepareText("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement.get(), 1, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(statement.get()) != SQLITE_ROW)
            return false;
        static const QRegularExpression withoutRowid(QStringLiteral(R"(\)\s*WITHOUT\s+ROWID\s*;?\s*$)"),
                                                     QRegularExpression::CaseInsensitiveOption);
        return !withoutRowid.match(columnText(statement.get(), 0)).hasMatch();
    }

    void resetSizeChecksQuietly() noexcept {
        try {
            resetSizeChecks();
        } catch (...) {
            // The statement's own failure is the one to report.
        }
    }

    Database database_;
    std::shared_ptr<ReaderPool> readers_;
    bool snapshots_ = false;
    long transactionCount_ = 0;
    long checkedSchemaVersion_ = -1;
    std::set<QString> sizeCheckedTables_; // tables of the file given their checks on this connection
    std::set<QString> writtenTables_;     // noted while a statement is prepared
};

} // namespace

} // namespace ado::sqlite

namespace ado::detail {

std::unique_ptr<Session> openSqliteSession(const QString& path) {
    using namespace ado::sqlite;
    const QFileInfo file(path);
    if (path.trimmed().isEmpty() || !file.exists() || !file.isFile())
        throw providerFailure(SQLITE_CANTOPEN, QStringLiteral("08001"),
                              QStringLiteral("El archivo de base de datos '%1' no existe.").arg(path),
                              errors::ProviderFailure);
    if (const QString share = networkFileSystemOf(path); !share.isEmpty())
        throw providerFailure(SQLITE_CANTOPEN, QStringLiteral("08001"), networkShareMessage(path, share),
                              errors::ProviderFailure);
    sqlite3* raw = nullptr;
    const QByteArray name = QFileInfo(path).absoluteFilePath().toUtf8();
    const int rc =
        sqlite3_open_v2(name.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database database(raw, [](sqlite3* handle) { sqlite3_close_v2(handle); });
    if (rc != SQLITE_OK) {
        auto failure = failureOf(raw, rc);
        throw ProviderFailure(errors::ProviderFailure, failure.records());
    }
    auto session = std::make_unique<SqliteSession>(std::move(database));
    try {
        session->prepareConnection();
    } catch (const ProviderFailure& failure) {
        // Not a database, or unreadable: the open fails as a connection failure.
        throw ProviderFailure(errors::ProviderFailure, failure.records());
    }
    return session;
}

} // namespace ado::detail
