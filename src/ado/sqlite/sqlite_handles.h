#pragma once

#include <sqlite3.h>

#include <memory>

namespace ado::sqlite {

// The database handle, shared by the session and the cursors it hands out; closed when the last
// of them lets go (sqlite3_close_v2 waits for statements still alive).
using Database = std::shared_ptr<sqlite3>;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

} // namespace ado::sqlite
