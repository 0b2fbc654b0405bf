#include "sqlite_functions.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>

namespace ado::sqlite {

namespace {

// NOCASE for every letter, not only for A to Z: "Ñ" and "ñ", "Ó" and "ó" are one letter. It
// replaces SQLite's own NOCASE on each connection, so columns declared COLLATE NOCASE and the
// literals the rewriter marks compare like this. ASCII text, the common case, never leaves the
// first loop; the order it gives is the order of the whole comparison (letters folded, then code
// units), so indexes built by SQLite's NOCASE on ASCII keys stay valid.
int compareIgnoringCase(void*, int lengthA, const void* a, int lengthB, const void* b) {
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    const int common = std::min(lengthA, lengthB);
    int i = 0;
    for (; i < common; ++i) {
        const unsigned char l = left[i];
        const unsigned char r = right[i];
        if (l >= 0x80 || r >= 0x80)
            break;
        const int fl = (l >= 'A' && l <= 'Z') ? l + 32 : l;
        const int fr = (r >= 'A' && r <= 'Z') ? r + 32 : r;
        if (fl != fr)
            return fl < fr ? -1 : 1;
    }
    if (i == common)
        return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
    const QString restLeft = QString::fromUtf8(reinterpret_cast<const char*>(left + i), lengthA - i);
    const QString restRight = QString::fromUtf8(reinterpret_cast<const char*>(right + i), lengthB - i);
    const int result = restLeft.compare(restRight, Qt::CaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

QString textArgument(sqlite3_value* value) {
    const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(value));
    return data ? QString::fromUtf16(data, sqlite3_value_bytes16(value) / 2) : QString();
}

// LEN: characters without the trailing blanks.
void lenFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textArgument(arguments[0]);
    qsizetype length = text.size();
    while (length > 0 && text[length - 1] == u' ')
        --length;
    sqlite3_result_int64(context, length);
}

// CHARINDEX(searched, text[, start]): 1-based position, 0 when absent, letter case ignored.
void charindexFunction(sqlite3_context* context, int count, sqlite3_value** arguments) {
    for (int i = 0; i < 2; ++i)
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    const QString searched = textArgument(arguments[0]);
    const QString text = textArgument(arguments[1]);
    qsizetype start = count > 2 ? sqlite3_value_int64(arguments[2]) : 1;
    if (start < 1)
        start = 1;
    const qsizetype found = searched.isEmpty() ? -1 : text.indexOf(searched, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(context, found < 0 ? 0 : found + 1);
}

} // namespace

void registerSqlServerFunctions(sqlite3* db) {
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, compareIgnoringCase);
    sqlite3_create_function(db, "LEN", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, lenFunction, nullptr,
                            nullptr);
    for (int arguments : {2, 3})
        sqlite3_create_function(db, "CHARINDEX", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                charindexFunction, nullptr, nullptr);
}

} // namespace ado::sqlite
