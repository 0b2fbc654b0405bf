#pragma once

#include "../provider.h"

#include "platform/value.h"

#include <QByteArray>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace ado::odbc {

// A result column's ADO type and size from SQLDescribeCol (money recognised by its type name).
detail::Column describe(SQLHSTMT statement, SQLUSMALLINT index);
std::vector<detail::Column> describeAll(SQLHSTMT statement);

// Reads one column of the current row as the value kind of its ADO type.
platform::Value readValue(SQLHSTMT statement, SQLUSMALLINT index, int type);

// Reads the next row; false at the end.
bool fetchRow(SQLHSTMT statement, const std::vector<detail::Column>& columns, detail::Row& row);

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
