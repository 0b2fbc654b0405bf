#pragma once

#include <QString>

struct sqlite3;

namespace ado::sqlite {

// Gives a connection SQL Server's meaning for what the program's statements use. Nothing of
// SQLite's own is redefined except like(), which only this connection sees (nothing of it is
// stored in the file):
//  - the text collation (text_collation.h);
//  - LIKE: case-blind for every letter, accent-sensitive, with character classes ([a-c], [^x]);
//  - LEN (without trailing blanks) and CHARINDEX (1-based, letter case ignored);
//  - the functions the rewriter writes for SQL Server's idioms: brk_add (the "+" operator, which
//    joins texts), brk_convert (CONVERT and CAST with SQL Server's conversion errors), brk_isdate
//    and brk_date (what a datetime column accepts and how it is stored).
void registerSqlServerFunctions(sqlite3* db);

// A function's failure carries the native error as "brelkato:<number>:<text>" (sqlite_errors.cpp
// reads it back).
QString nativeErrorMessage(long native, const QString& text);

} // namespace ado::sqlite
