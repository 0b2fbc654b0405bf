#include "sqlite_session.h"

#include "ado/constants.h"
#include "declared_type.h"
#include "sql_rewriter.h"
#include "sqlite_cursor.h"
#include "sqlite_errors.h"
#include "sqlite_functions.h"
#include "sqlite_handles.h"
#include "sqlite_values.h"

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
    explicit SqliteSession(Database database) : database_(std::move(database)) {}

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
        resetSizeChecks();
        sqlite3_set_authorizer(handle, &SqliteSession::noteWrittenTable, this);
    }

    detail::ExecuteResult execute(const QString& sql) override {
        followSchemaChanges();
        const QByteArray text = rewriteSql(sql).toUtf8();
        const char* p = text.constData();
        const char* const end = p + text.size();
        detail::ExecuteResult result;
        std::unique_ptr<detail::Cursor> firstResult;
        bool schemaChanged = false;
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
            p = tail;
            const bool returnsRows = sqlite3_column_count(statement.get()) > 0;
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
            if (returnsRows) {
                auto cursor = std::make_unique<SqliteCursor>(database_, std::move(statement));
                if (last && !firstResult) {
                    cursor->startWith(rc == SQLITE_ROW);
                    firstResult = std::move(cursor);
                } else if (!firstResult) {
                    // A result in the middle of a batch is read whole: the statements after it run now.
                    cursor->startWith(rc == SQLITE_ROW);
                    std::vector<Row> rows;
                    Row row;
                    while (cursor->fetch(row))
                        rows.push_back(row);
                    firstResult = std::make_unique<detail::MemoryCursor>(cursor->columns(), std::move(rows));
                }
            } else if (rc == SQLITE_ROW) {
                while (sqlite3_step(statement.get()) == SQLITE_ROW) {
                }
            }
        }
        if (schemaChanged)
            resetSizeChecks();
        result.cursor = std::move(firstResult);
        return result;
    }

    long executeWithParameters(const QString& sql, const std::vector<Value>& parameters) override {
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
            std::strcmp(database, "main") == 0)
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

    void addSizeChecks(const QString& table) {
        static const QRegularExpression sized(
            QStringLiteral(R"(^\s*(n?char|n?varchar|character)\s*\(\s*(\d+)\s*\))"),
            QRegularExpression::CaseInsensitiveOption);
        // Trailing blanks beyond the size are not an excess (SQL Server drops them). An update
        // checks only the values it changes, so a row that already holds a longer text (put there
        // by another tool) can still be updated in its other columns.
        QStringList insertChecks;
        QStringList updateChecks;
        for (const auto& info : tableInfo(table)) {
            const auto match = sized.match(info.declaredType);
            if (!match.hasMatch())
                continue;
            const QString column = QString(info.name).replace(u'"', QStringLiteral("\"\""));
            const QString tooLong =
                QStringLiteral("length(rtrim(NEW.\"%1\", ' ')) > %2").arg(column, match.captured(2));
            insertChecks << tooLong;
            updateChecks << QStringLiteral("(%1 AND NEW.\"%2\" IS NOT OLD.\"%2\")").arg(tooLong, column);
        }
        if (insertChecks.isEmpty())
            return;
        const QString quotedTable = QString(table).replace(u'"', QStringLiteral("\"\""));
        const QString message = QString(sizeCheckMarker + table).replace(u'\'', QStringLiteral("''"));
        for (const auto& [event, checks] :
             {std::pair{"INSERT", insertChecks}, std::pair{"UPDATE", updateChecks}}) {
            const QString trigger =
                QStringLiteral("CREATE TEMP TRIGGER \"brelkato_size_%1_%2\" BEFORE %1 ON main.\"%2\" WHEN %3 "
                               "BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(QLatin1String(event), quotedTable, checks.join(QStringLiteral(" OR ")), message);
            run(trigger.toUtf8().constData());
        }
    }

    void resetSizeChecksQuietly() noexcept {
        try {
            resetSizeChecks();
        } catch (...) {
            // The statement's own failure is the one to report.
        }
    }

    Database database_;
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
                              QStringLiteral("The database file '%1' does not exist.").arg(path),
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
