/*
 * Registers a UTF-8 collation under textCollationName on a connection; each comparison goes to
 * compareUtf8Text with the byte lengths SQLite passes.
 */
#include "text_collation.h"

#include <sqlite3.h>

namespace ado::sqlite {

namespace {

// The context pointer is the nullptr given at registration, so it is ignored.
int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return compareUtf8Text(lengthA, static_cast<const unsigned char*>(a), lengthB,
                           static_cast<const unsigned char*>(b));
}

} // namespace

void registerTextCollation(sqlite3* db) {
    sqlite3_create_collation(db, textCollationName, SQLITE_UTF8, nullptr, collate);
}

} // namespace ado::sqlite
