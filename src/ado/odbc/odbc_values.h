#pragma once

#include "../provider.h"

#include "platform/value.h"

#include <QByteArray>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace ado::odbc {

// Sets the column's ADO type, defined size, precision and scale from its ODBC type, the data
// source's type name (money is recognised by it), its length and its decimal digits.
void setAdoType(detail::Column& column, int sqlType, const QString& typeName, long length, int digits);

// A result column's ADO type and size from SQLDescribeCol (money recognised by its type name).
detail::Column describe(SQLHSTMT statement, SQLUSMALLINT index);
std::vector<detail::Column> describeAll(SQLHSTMT statement);

// Reads one column of the current row as the value kind of its ADO type.
platform::Value readValue(SQLHSTMT statement, SQLUSMALLINT index, int type);

// Reads the next row; false at the end.
bool fetchRow(SQLHSTMT statement, const std::vector<detail::Column>& columns, detail::Row& row);

// Reads every row of the statement's current result. When every column has a bounded size, rows
// come in blocks of bound column arrays (SQL_ATTR_ROW_ARRAY_SIZE): one driver call a block
// instead of one a value; otherwise one row at a time through SQLGetData. The statement's
// bindings are undone afterwards, so that the next result of a batch can be read.
std::vector<detail::Row> readAllRows(SQLHSTMT statement, const std::vector<detail::Column>& columns);

// Parameters kept alive until the statement ran.
struct BoundParameters {
    std::vector<QString> texts;
    std::vector<QByteArray> numbers;
    std::vector<SQLBIGINT> integers;
    std::vector<double> doubles;
    std::vector<unsigned char> bits;
    std::vector<SQL_TIMESTAMP_STRUCT> stamps;
    std::vector<SQLLEN> indicators;
};

void bindAll(SQLHSTMT statement, const std::vector<platform::Value>& values, BoundParameters& bound);

} // namespace ado::odbc
