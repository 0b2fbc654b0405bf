// The program's text collation as a SQLite loadable extension, so that the stock `sqlite3` shell
// and other tools can read, check and repair the program's files in the program's own order:
//
//     sqlite3 brelkato.db -cmd ".load /usr/lib/brelkato/sqlite/brelkato-sqlite" "PRAGMA integrity_check"
//
// Without it they refuse every statement that needs the order ("no such collation sequence").
#include "text_collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return ado::sqlite::compareUtf8Text(lengthA, static_cast<const unsigned char*>(a), lengthB,
                                        static_cast<const unsigned char*>(b));
}

} // namespace

// The entry point SQLite looks for in "brelkato-sqlite.so".
extern "C" __attribute__((visibility("default"))) int
sqlite3_brelkatosqlite_init(sqlite3* db, char** /*error*/, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation(db, ado::sqlite::textCollationName, SQLITE_UTF8, nullptr, collate);
}
