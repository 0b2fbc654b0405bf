/*
 * SqliteCursor steps a prepared statement lazily. start takes the first step, and each read takes
 * the current row and then steps once more, so hasRow_ tells whether a stepped row is waiting.
 * finish finalises the statement and hands the connection to the release callback at most once,
 * whether the rows ran out, a step failed or the destructor ran. count runs a separate COUNT(*)
 * over the statement's text on the same connection. readWhole instead drains a statement into a
 * MemoryCursor at once and leaves the statement with its caller.
 */
#include "sqlite_cursor.h"

#include "sqlite_errors.h"
#include "sqlite_values.h"

#include <QByteArray>

namespace ado::sqlite {

namespace {
// One Column per result column, in result order, each described by describeColumn.
std::vector<detail::Column> describe(sqlite3_stmt* statement) {
    std::vector<detail::Column> columns;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i)
        columns.push_back(describeColumn(statement, i));
    return columns;
}

} // namespace

SqliteCursor::SqliteCursor(Database database, Statement statement, Release release)
    : database_(std::move(database)), statement_(std::move(statement)), release_(std::move(release)),
      columns_(describe(statement_.get())) {}

SqliteCursor::~SqliteCursor() {
    finish();
}

void SqliteCursor::start() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        hasRow_ = true;
        // An expression column is typed by its first value, as SQL Server types it by its result.
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
            if (columns_[static_cast<std::size_t>(i)].type == 0)
                settleType(columns_[static_cast<std::size_t>(i)], statement_.get(), i);
        // The first row stays in the statement unread; the next fetch or fetchBlock takes it.
        return;
    }
    if (rc != SQLITE_DONE) {
        // The failure is built before finish because finish resets database_, and failureOf reads
        // the connection's error code and message from it.
        auto failure = failureOf(database_.get(), rc);
        finish();
        throw failure;
    }
    finish();
}

// Guarded by finished_, so calls after the first, such as the destructor's after the rows ran out,
// do nothing.
void SqliteCursor::finish() {
    if (finished_)
        return;
    finished_ = true;
    hasRow_ = false;
    // The statement goes first, so the connection is handed back with no statement of this cursor
    // still open on it.
    statement_.reset();
    if (release_ && database_)
        release_(std::move(database_));
    // Resets the handle even when release_ is empty, so the connection is let go either way.
    database_.reset();
}

// Reads the waiting row and then steps ahead. On the last row the step returns SQLITE_DONE and
// finish runs at once, so the connection goes back as soon as the last row is read, not on the
// next fetch.
void SqliteCursor::readCurrent(detail::Row& row) {
    readRowInto(statement_.get(), columns_, row);
    // consumed_ is what count returns once the cursor has finished.
    ++consumed_;
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW)
        return;
    if (rc != SQLITE_DONE) {
        auto failure = failureOf(database_.get(), rc);
        finish();
        throw failure;
    }
    finish();
}

bool SqliteCursor::fetch(detail::Row& row) {
    if (!hasRow_)
        return false;
    readCurrent(row);
    return true;
}

// Appends to rows without clearing it and stops after most rows. It returns false when nothing was
// added, for example with most 0 or after the result has ended.
bool SqliteCursor::fetchBlock(std::vector<detail::Row>& rows, std::size_t most) {
    std::size_t taken = 0;
    while (hasRow_ && taken < most) {
        rows.emplace_back();
        readCurrent(rows.back());
        ++taken;
    }
    return taken > 0;
}

// After finishing, the count is the rows already read: 12 fetched rows give 12. Otherwise the
// statement's own text is wrapped as "SELECT COUNT(*) FROM (...)" and run on the same connection,
// and std::nullopt means it could not be counted.
std::optional<long> SqliteCursor::count() {
    if (finished_)
        return consumed_;
    const char* sql = sqlite3_sql(statement_.get());
    if (!sql)
        return std::nullopt;
    const QByteArray text = QByteArray("SELECT COUNT(*) FROM (") + sql + ")";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(database_.get(), text.constData(), static_cast<int>(text.size()), &raw, nullptr) !=
        SQLITE_OK) {
        // sqlite3_finalize accepts a null handle, so this is harmless when prepare left raw unset.
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    // The Statement owns the counting statement, so it is finalised on return and when the failure
    // below is thrown.
    Statement counting(raw);
    const int rc = sqlite3_step(counting.get());
    if (rc != SQLITE_ROW)
        throw failureOf(database_.get(), rc);
    return static_cast<long>(sqlite3_column_int64(counting.get(), 0));
}

// firstStep is the result of the caller's first sqlite3_step. Rows are read while steps return
// SQLITE_ROW; anything but SQLITE_DONE at the end throws. The statement is not finalised here.
std::unique_ptr<detail::Cursor> readWhole(sqlite3* db, sqlite3_stmt* statement, int firstStep) {
    std::vector<detail::Column> columns = describe(statement);
    std::vector<detail::Row> rows;
    int rc = firstStep;
    while (rc == SQLITE_ROW) {
        rows.emplace_back();
        readRowInto(statement, columns, rows.back());
        rc = sqlite3_step(statement);
    }
    if (rc != SQLITE_DONE)
        throw failureOf(db, rc);
    return std::make_unique<detail::MemoryCursor>(std::move(columns), std::move(rows));
}

} // namespace ado::sqlite
