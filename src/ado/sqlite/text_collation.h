#pragma once

#include "text_order.h"

struct sqlite3;

namespace ado::sqlite {

// The collation of text columns and literals, in the order of text_order.h.
//
// It lives under its own name, never under one of SQLite's: an index built with it is then refused
// loudly by a tool that lacks it ("no such collation sequence") instead of being read, or
// rebuilt, in another order. Other tools get it from the loadable extension built beside the
// program (collation_extension.cpp).
inline constexpr char textCollationName[] = "BRK_CI_AS";

// Registers the collation on a connection (the program's own, and any tool of the suite that
// creates or changes files that use it).
void registerTextCollation(sqlite3* db);

} // namespace ado::sqlite
