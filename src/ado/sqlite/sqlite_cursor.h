#pragma once

#include "../provider.h"
#include "sqlite_handles.h"

#include <optional>
#include <vector>

namespace ado::sqlite {

// Reads a result page by page: each page is read in one go and the statement is then reset, so
// no lock on the file is held between two reads and other workstations can write meanwhile.
// The next page runs the statement again and passes over the rows already read. Pages grow from
// 32 rows to 4096, so a long scan costs about what one pass does.
class SqliteCursor final : public detail::Cursor {
public:
    SqliteCursor(Database database, Statement statement);

    // Starts reading after the batch took the statement's first step (hasRow: it gave a row).
    void startWith(bool hasRow);

    const std::vector<detail::Column>& columns() const override { return columns_; }
    bool fetch(detail::Row& row) override;
    // Counts the rows of the statement with a separate query, without reading them here.
    std::optional<long> count() override;

private:
    // Reads one page. With alreadyStepped the statement stands on its first row.
    void readPage(bool alreadyStepped);

    Database database_;
    Statement statement_;
    std::vector<detail::Column> columns_;
    std::vector<detail::Row> page_;
    std::size_t next_ = 0;
    long consumed_ = 0;
    long pageSize_ = 32;
    bool finished_ = false;
};

} // namespace ado::sqlite
