#pragma once

#include "../provider.h"

#include "platform/value.h"

#include <QString>

struct sqlite3_stmt;

namespace ado::sqlite {

QString columnText(sqlite3_stmt* statement, int index);

// The statement's current row into `row`, each value as the kind its column's ADO type holds (a
// declared int reads as a 32-bit integer, bit as a boolean, money as currency, datetime text as a
// date, any storage of a text column as text ...; a value whose storage does not fit its declared
// type is read as it is stored). It reuses the storage of what the row held: a text is decoded
// into the storage of the text the value held when nobody else shares it, so reading row after row
// into the same row does not allocate for each text; a text still held elsewhere is left as it is
// and the value gets a new one. An expression column still untyped is typed by this row's value.
void readRowInto(sqlite3_stmt* statement, std::vector<detail::Column>& columns, detail::Row& row);

// Binds a parameter; dates are stored as "yyyy-MM-dd HH:mm:ss[.zzz]".
void bindValue(sqlite3_stmt* statement, int index, const platform::Value& value);

// Name, ADO type and size from the declared type, and where the column comes from.
detail::Column describeColumn(sqlite3_stmt* statement, int index);

// An expression column has no declared type: its first value decides, as SQL Server types an
// expression by its result.
void settleType(detail::Column& column, sqlite3_stmt* statement, int index);

} // namespace ado::sqlite
