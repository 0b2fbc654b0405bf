#pragma once

#include "../provider.h"

#include <QString>

namespace ado::sqlite {

// The ADO type, defined size, precision and scale of a column from its declared SQL Server type:
// char(4) -> adChar 4, varchar(50) -> adVarChar 50, nvarchar(n) -> adVarWChar n, int -> adInteger 4,
// smallint -> adSmallInt 2, bit -> adBoolean 2, money -> adCurrency 8, decimal(p,s) -> adNumeric 19,
// datetime -> adDBTimeStamp 16, float -> adDouble 8 ... type 0 when the declared type is empty or
// unknown (an expression): the caller then decides from the values.
detail::Column columnForDeclaredType(const QString& name, const QString& declaredType);

} // namespace ado::sqlite
