#include "sqlite_cursor.h"

#include "sqlite_errors.h"
#include "sqlite_values.h"

#include <QByteArray>

#include <algorithm>

namespace ado::sqlite {

SqliteCursor::SqliteCursor(Database database, Statement statement)
    : database_(std::move(database)), statement_(std::move(statement)) {
    const int count = sqlite3_column_count(statement_.get());
    for (int i = 0; i < count; ++i)
        columns_.push_back(describeColumn(statement_.get(), i));
}

void SqliteCursor::startWith(bool hasRow) {
    if (!hasRow) {
        finished_ = true;
        sqlite3_reset(statement_.get());
        return;
    }
    readPage(true);
}

bool SqliteCursor::fetch(detail::Row& row) {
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

std::optional<long> SqliteCursor::count() {
    const char* sql = sqlite3_sql(statement_.get());
    if (!sql)
        return std::nullopt;
    const QByteArray text = QByteArray("SELECT COUNT(*) FROM (") + sql + ")";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(database_.get(), text.constData(), static_cast<int>(text.size()), &raw, nullptr) !=
        SQLITE_OK)
        return std::nullopt;
    Statement counting(raw);
    const int rc = sqlite3_step(counting.get());
    if (rc != SQLITE_ROW)
        throw failureOf(database_.get(), rc);
    return static_cast<long>(sqlite3_column_int64(counting.get(), 0));
}

void SqliteCursor::readPage(bool alreadyStepped) {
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
        detail::Row row;
        row.reserve(columns_.size());
        for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
            detail::Column& column = columns_[static_cast<std::size_t>(i)];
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

} // namespace ado::sqlite
