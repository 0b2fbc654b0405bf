#pragma once

#include <QString>

struct sqlite3;

namespace ado::sqlite {

// The collation of text columns and literals: SQL Server's case-insensitive, accent-sensitive
// Spanish order. Letters compare without regard to case for every letter ("Ñ" = "ñ", "Ó" = "ó"),
// accents count ("a" <> "á"), trailing blanks are ignored ("B" = "B   "). The order puts accented
// letters right after their base letter and "ñ" between "n" and "o".
//
// It lives under its own name, never under one of SQLite's: an index built with it is then refused
// loudly by a tool that lacks it ("no such collation sequence") instead of being read, or
// rebuilt, in another order.
inline constexpr char textCollationName[] = "BRK_CI_AS";

// Registers the collation on a connection (the program's own, and any tool of the suite that
// creates or changes files that use it).
void registerTextCollation(sqlite3* db);

// -1, 0 or 1 as the collation orders two texts.
int compareText(const QString& left, const QString& right);

} // namespace ado::sqlite
