#pragma once

#include "../provider.h"
#include "sqlite_handles.h"
#include "sqlite_values.h"

#include <functional>
#include <optional>
#include <vector>

namespace ado::sqlite {

// Reads one result forward, running its statement once. The statement is stepped as rows are
// asked for, on a connection of its own (a reading connection of the session in WAL mode): its
// read transaction lasts until the last row, so the rows are those of the moment the statement
// started, whatever the program or another workstation writes meanwhile. When the result ends
// (or the cursor goes away) the statement is finalised and the reading connection handed back.
class SqliteCursor final : public detail::Cursor {
public:
    using Release = std::function<void(Database)>;

    // The statement has not been stepped yet; release receives the connection when done.
    SqliteCursor(Database database, Statement statement, Release release);
    ~SqliteCursor() override;

    // Takes the first step: a failing statement fails here, at open.
    void start();

    const std::vector<detail::Column>& columns() const override { return columns_; }
    bool fetch(detail::Row& row) override;
    bool fetchBlock(std::vector<detail::Row>& rows, std::size_t most) override;
    // Counts the rows of the statement in the same read transaction, without reading them here.
    std::optional<long> count() override;

private:
    void readCurrent(detail::Row& row);
    void finish();

    Database database_;
    Statement statement_;
    Release release_;
    std::vector<detail::Column> columns_;
    bool hasRow_ = false;
    bool finished_ = false;
    long consumed_ = 0;
};

// Reads a whole result now, on the connection that prepared it: for a statement run inside a
// transaction (a reading connection would not see its uncommitted writes) or one that writes.
std::unique_ptr<detail::Cursor> readWhole(sqlite3* db, sqlite3_stmt* statement, int firstStep);

} // namespace ado::sqlite
