#include "sqlite_session.h"

#include "ado/constants.h"
#include "declared_type.h"
#include "sql_rewriter.h"
#include "sqlite_errors.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace ado::sqlite {

namespace {

using detail::Column;
using detail::Row;
using platform::Value;

// The database handle, shared by the session and the cursors it hands out; closed when the last
// of them lets go (sqlite3_close_v2 waits for statements still alive).
using Database = std::shared_ptr<sqlite3>;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// ---- functions and collation with SQL Server's meaning ---------------------------------------

// NOCASE for every letter, not only for A to Z: "Ñ" and "ñ", "Ó" and "ó" are one letter. It
// replaces SQLite's own NOCASE on each connection, so columns declared COLLATE NOCASE and the
// literals the rewriter marks compare like this. ASCII text, the common case, never leaves the
// first loop; the order it gives is the order of the whole comparison (letters folded, then code
// units), so indexes built by SQLite's NOCASE on ASCII keys stay valid.
int compareIgnoringCase(void*, int lengthA, const void* a, int lengthB, const void* b) {
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    const int common = std::min(lengthA, lengthB);
    int i = 0;
    for (; i < common; ++i) {
        const unsigned char l = left[i];
        const unsigned char r = right[i];
        if (l >= 0x80 || r >= 0x80)
            break;
        const int fl = (l >= 'A' && l <= 'Z') ? l + 32 : l;
        const int fr = (r >= 'A' && r <= 'Z') ? r + 32 : r;
        if (fl != fr)
            return fl < fr ? -1 : 1;
    }
    if (i == common)
        return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
    const QString restLeft = QString::fromUtf8(reinterpret_cast<const char*>(left + i), lengthA - i);
    const QString restRight = QString::fromUtf8(reinterpret_cast<const char*>(right + i), lengthB - i);
    const int result = restLeft.compare(restRight, Qt::CaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

QString textArgument(sqlite3_value* value) {
    const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(value));
    return data ? QString::fromUtf16(data, sqlite3_value_bytes16(value) / 2) : QString();
}

// LEN: characters without the trailing blanks.
void lenFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textArgument(arguments[0]);
    qsizetype length = text.size();
    while (length > 0 && text[length - 1] == u' ')
        --length;
    sqlite3_result_int64(context, length);
}

// CHARINDEX(searched, text[, start]): 1-based position, 0 when absent, letter case ignored.
void charindexFunction(sqlite3_context* context, int count, sqlite3_value** arguments) {
    for (int i = 0; i < 2; ++i)
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    const QString searched = textArgument(arguments[0]);
    const QString text = textArgument(arguments[1]);
    qsizetype start = count > 2 ? sqlite3_value_int64(arguments[2]) : 1;
    if (start < 1)
        start = 1;
    const qsizetype found = searched.isEmpty() ? -1 : text.indexOf(searched, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(context, found < 0 ? 0 : found + 1);
}

// ---- values --------------------------------------------------------------------------------

QString columnText(sqlite3_stmt* statement, int index) {
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(statement, index));
    return data ? QString::fromUtf16(data, sqlite3_column_bytes16(statement, index) / 2) : QString();
}

std::optional<QDateTime> parseStoredDate(const QString& text) {
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm",        "yyyy-MM-dd"};
    for (const char* format : formats) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

Value integerValue(sqlite3_int64 number) {
    if (number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max())
        return Value::fromLong(static_cast<std::int32_t>(number));
    return Value::fromDouble(static_cast<double>(number));
}

Value readValue(sqlite3_stmt* statement, int index, int adoType) {
    const int storage = sqlite3_column_type(statement, index);
    if (storage == SQLITE_NULL)
        return Value::null();
    switch (adoType) {
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar:
    case adGUID:
        return Value(columnText(statement, index));
    case adBoolean:
        if (storage == SQLITE_TEXT) {
            const QString text = columnText(statement, index);
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return Value::fromBoolean(true);
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return Value::fromBoolean(false);
        }
        return Value::fromBoolean(sqlite3_column_int64(statement, index) != 0);
    case adSmallInt:
    case adUnsignedTinyInt:
    case adTinyInt:
        if (storage == SQLITE_INTEGER) {
            const auto number = sqlite3_column_int64(statement, index);
            if (number >= -32768 && number <= 32767)
                return Value::fromInteger(static_cast<std::int16_t>(number));
            return integerValue(number);
        }
        break;
    case adInteger:
    case adBigInt:
        if (storage == SQLITE_INTEGER)
            return integerValue(sqlite3_column_int64(statement, index));
        if (storage == SQLITE_FLOAT)
            return Value::fromDouble(sqlite3_column_double(statement, index));
        break;
    case adCurrency:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value::fromCurrency(
                platform::Currency::fromDouble(sqlite3_column_double(statement, index)));
        break;
    case adNumeric:
    case adDecimal:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value::fromDecimal(sqlite3_column_double(statement, index));
        break;
    case adDouble:
    case adSingle:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value::fromDouble(sqlite3_column_double(statement, index));
        break;
    case adDBTimeStamp:
    case adDBDate:
    case adDBTime:
        if (storage == SQLITE_TEXT) {
            if (auto date = parseStoredDate(columnText(statement, index)))
                return Value::fromDate(*date);
        }
        break;
    default:
        break;
    }
    // A value whose storage does not fit the declared type, or a column without one.
    switch (storage) {
    case SQLITE_INTEGER:
        return integerValue(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return Value::fromDouble(sqlite3_column_double(statement, index));
    default:
        return Value(columnText(statement, index));
    }
}

void bindValue(sqlite3_stmt* statement, int index, const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
        sqlite3_bind_null(statement, index);
        break;
    case Value::Kind::Boolean:
        sqlite3_bind_int(statement, index, value.toBoolean() ? 1 : 0);
        break;
    case Value::Kind::Integer:
    case Value::Kind::Long:
        sqlite3_bind_int64(statement, index, value.toLong());
        break;
    case Value::Kind::Double:
    case Value::Kind::Decimal:
    case Value::Kind::Currency:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case Value::Kind::Date: {
        const QDateTime date = value.toDate();
        const QString format = date.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                       : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const QString text = date.toString(format);
        sqlite3_bind_text16(statement, index, text.utf16(), static_cast<int>(text.size() * 2),
                            SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Text: {
        const QString text = value.toText();
        sqlite3_bind_text16(statement, index, text.utf16(), static_cast<int>(text.size() * 2),
                            SQLITE_TRANSIENT);
        break;
    }
    }
}

Column describeColumn(sqlite3_stmt* statement, int index) {
    const auto* name = static_cast<const char16_t*>(sqlite3_column_name16(statement, index));
    const char* declared = sqlite3_column_decltype(statement, index);
    Column column = columnForDeclaredType(name ? QString::fromUtf16(name) : QString(),
                                          declared ? QString::fromUtf8(declared) : QString());
    if (const char* table = sqlite3_column_table_name(statement, index))
        column.baseTable = QString::fromUtf8(table);
    if (const char* origin = sqlite3_column_origin_name(statement, index))
        column.baseColumn = QString::fromUtf8(origin);
    return column;
}

// An expression column has no declared type: its first value decides, as SQL Server types an
// expression by its result.
void settleType(Column& column, sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER: {
        const auto number = sqlite3_column_int64(statement, index);
        const bool fits = number >= std::numeric_limits<std::int32_t>::min() &&
                          number <= std::numeric_limits<std::int32_t>::max();
        column.type = fits ? adInteger : adBigInt;
        column.definedSize = fits ? 4 : 8;
        column.precision = fits ? 10 : 19;
        break;
    }
    case SQLITE_FLOAT:
        column.type = adDouble;
        column.definedSize = 8;
        column.precision = 15;
        break;
    case SQLITE_TEXT:
        column.type = adVarChar;
        column.definedSize = 8000;
        break;
    default:
        break;
    }
}

// ---- the cursor ----------------------------------------------------------------------------

// Reads a result page by page: each page is read in one go and the statement is then reset, so
// no lock on the file is held between two reads and other workstations can write meanwhile.
// The next page runs the statement again and passes over the rows already read.
class SqliteCursor final : public detail::Cursor {
public:
    SqliteCursor(Database database, Statement statement)
        : database_(std::move(database)), statement_(std::move(statement)) {
        const int count = sqlite3_column_count(statement_.get());
        for (int i = 0; i < count; ++i)
            columns_.push_back(describeColumn(statement_.get(), i));
    }

    // The rows a first step already produced (the statement ran in the batch).
    void startWith(bool hasRow) {
        started_ = true;
        if (!hasRow) {
            finished_ = true;
            sqlite3_reset(statement_.get());
            return;
        }
        readPage(true);
    }

    const std::vector<Column>& columns() const override { return columns_; }

    bool fetch(Row& row) override {
        if (next_ >= page_.size()) {
            if (finished_)
                return false;
            page_.clear();
            next_ = 0;
            readPage(false);
            if (page_.empty())
                return false;
        }
        row = std::move(page_[next_++]);
        return true;
    }

    std::optional<long> count() override {
        const char* sql = sqlite3_sql(statement_.get());
        if (!sql)
            return std::nullopt;
        const QByteArray text = QByteArray("SELECT COUNT(*) FROM (") + sql + ")";
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(database_.get(), text.constData(), static_cast<int>(text.size()), &raw,
                               nullptr) != SQLITE_OK)
            return std::nullopt;
        Statement counting(raw);
        const int rc = sqlite3_step(counting.get());
        if (rc != SQLITE_ROW)
            throw failureOf(database_.get(), rc);
        return static_cast<long>(sqlite3_column_int64(counting.get(), 0));
    }

private:
    // Reads one page. With alreadyStepped the statement stands on its first row.
    void readPage(bool alreadyStepped) {
        sqlite3_stmt* statement = statement_.get();
        int rc = SQLITE_ROW;
        if (!alreadyStepped) {
            sqlite3_reset(statement);
            for (long skipped = 0; skipped < consumed_; ++skipped) {
                rc = sqlite3_step(statement);
                if (rc != SQLITE_ROW)
                    break;
            }
            if (rc == SQLITE_ROW)
                rc = sqlite3_step(statement);
        }
        while (rc == SQLITE_ROW) {
            Row row;
            row.reserve(columns_.size());
            for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
                Column& column = columns_[static_cast<std::size_t>(i)];
                if (column.type == 0)
                    settleType(column, statement, i);
                row.push_back(readValue(statement, i, column.type));
            }
            page_.push_back(std::move(row));
            ++consumed_;
            if (static_cast<long>(page_.size()) >= pageSize_)
                break;
            rc = sqlite3_step(statement);
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            auto failure = failureOf(database_.get(), rc);
            sqlite3_reset(statement);
            throw failure;
        }
        if (rc == SQLITE_DONE)
            finished_ = true;
        sqlite3_reset(statement);
        pageSize_ = std::min<long>(pageSize_ * 2, 4096);
    }

    Database database_;
    Statement statement_;
    std::vector<Column> columns_;
    std::vector<Row> page_;
    std::size_t next_ = 0;
    long consumed_ = 0;
    long pageSize_ = 32;
    bool started_ = false;
    bool finished_ = false;
};

// ---- the session ---------------------------------------------------------------------------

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
        sqlite3_create_collation(handle, "NOCASE", SQLITE_UTF8, nullptr, compareIgnoringCase);
        sqlite3_create_function(handle, "LEN", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, lenFunction,
                                nullptr, nullptr);
        for (int arguments : {2, 3})
            sqlite3_create_function(handle, "CHARINDEX", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                    nullptr, charindexFunction, nullptr, nullptr);
        run("PRAGMA foreign_keys = ON");
        setCommandTimeout(30);
        // Reading the schema here also proves the file is a database.
        installSizeChecks();
    }

    detail::ExecuteResult execute(const QString& sql) override {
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
                    installSizeChecksQuietly();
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
            installSizeChecks();
        result.cursor = std::move(firstResult);
        return result;
    }

    long executeWithParameters(const QString& sql, const std::vector<Value>& parameters) override {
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
    Statement prepare(const char* p, const char* end, const char** tail) {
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
    // created on this connection only: the file itself is not changed, every statement and every
    // recordset update goes through them, and they are rebuilt after a statement changed the
    // schema.
    void installSizeChecks() {
        Statement old =
            prepareText("SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND name LIKE "
                        "'brelkato_size_%'");
        std::vector<QByteArray> drops;
        while (sqlite3_step(old.get()) == SQLITE_ROW)
            drops.push_back("DROP TRIGGER temp.\"" + columnText(old.get(), 0).toUtf8() + "\"");
        old.reset();
        for (const QByteArray& drop : drops)
            run(drop.constData());
        static const QRegularExpression sized(
            QStringLiteral(R"(^\s*(n?char|n?varchar|character)\s*\(\s*(\d+)\s*\))"),
            QRegularExpression::CaseInsensitiveOption);
        for (const auto& table : tables()) {
            if (table.type != u"TABLE")
                continue;
            // Trailing blanks beyond the size are not an excess (SQL Server drops them). An update
            // checks only the values it changes, so a row that already holds a longer text (put
            // there by another tool) can still be updated in its other columns.
            QStringList insertChecks;
            QStringList updateChecks;
            for (const auto& info : tableInfo(table.name)) {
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
                continue;
            const QString quotedTable = QString(table.name).replace(u'"', QStringLiteral("\"\""));
            const QString message =
                QString(sizeCheckMarker + table.name).replace(u'\'', QStringLiteral("''"));
            for (const auto& [event, checks] :
                 {std::pair{"INSERT", insertChecks}, std::pair{"UPDATE", updateChecks}}) {
                const QString trigger =
                    QStringLiteral(
                        "CREATE TEMP TRIGGER \"brelkato_size_%1_%2\" BEFORE %1 ON main.\"%2\" WHEN %3 "
                        "BEGIN SELECT RAISE(ABORT, '%4'); END")
                        .arg(QLatin1String(event), quotedTable, checks.join(QStringLiteral(" OR ")), message);
                run(trigger.toUtf8().constData());
            }
        }
    }

    void installSizeChecksQuietly() noexcept {
        try {
            installSizeChecks();
        } catch (...) {
            // The statement's own failure is the one to report.
        }
    }

    Database database_;
    long transactionCount_ = 0;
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
