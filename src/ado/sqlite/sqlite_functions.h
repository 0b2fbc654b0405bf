#pragma once

struct sqlite3;

namespace ado::sqlite {

// Gives a connection SQL Server's meaning for what the program's statements use: NOCASE that
// folds every letter (accented ones too), LEN (without trailing blanks) and CHARINDEX (1-based,
// letter case ignored).
void registerSqlServerFunctions(sqlite3* db);

} // namespace ado::sqlite
