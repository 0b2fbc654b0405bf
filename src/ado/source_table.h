#pragma once

#include <QString>

namespace ado::detail {

// The one table a statement reads, when it reads exactly one: "SELECT ... FROM T [alias]
// [WHERE ...]" gives T (owner, brackets and quotes kept as written). A join, a second table,
// a sub-select as source, GROUP BY, DISTINCT or UNION give empty text: such results cannot be
// written back row by row.
QString sourceTable(const QString& statement);

} // namespace ado::detail
