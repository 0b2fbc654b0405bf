/*
 * Turns a column's declared SQL type into an ADO column description. columnForDeclaredType splits
 * the declaration with one regular expression into a lower-cased base name, an optional first
 * argument and an optional second number. Sized and max-capable text and binary types are decided
 * by name in code, and every other base name is looked up in fixedTypes. A declaration that fails
 * the shape, has a first argument that is neither a number nor max, or names no known type keeps
 * every field but the name as a default-constructed detail::Column has it.
 */
#include "declared_type.h"

#include "ado/constants.h"

#include <QRegularExpression>

namespace ado::sqlite {

namespace {
// The largest 32-bit signed value, used as the size of long and max types and halved for
// wide-character ones.
constexpr long unlimited = 2147483647;

// One row of fixedTypes: the lower-case base name, the ADO type constant, the defined size and the
// precision.
struct TypeEntry {
    const char* name;
    int type;
    long size;
    int precision;
};

// Types without a length argument.
constexpr TypeEntry fixedTypes[] = {
    {"int", adInteger, 4, 10},
    {"integer", adInteger, 4, 10},
    {"smallint", adSmallInt, 2, 5},
    {"tinyint", adUnsignedTinyInt, 1, 3},
    {"bigint", adBigInt, 8, 19},
    {"bit", adBoolean, 2, 0},
    {"boolean", adBoolean, 2, 0},
    {"money", adCurrency, 8, 19},
    {"smallmoney", adCurrency, 4, 10},
    {"float", adDouble, 8, 15},
    {"double", adDouble, 8, 15},
    {"double precision", adDouble, 8, 15},
    {"real", adSingle, 4, 7},
    {"datetime", adDBTimeStamp, 16, 23},
    {"datetime2", adDBTimeStamp, 16, 27},
    {"smalldatetime", adDBTimeStamp, 16, 16},
    {"timestamp", adDBTimeStamp, 16, 23},
    {"date", adDBDate, 6, 10},
    {"time", adDBTime, 6, 8},
    {"uniqueidentifier", adGUID, 16, 0},
    {"text", adLongVarChar, unlimited, 0},
    {"ntext", adLongVarWChar, unlimited / 2, 0},
    {"image", adLongVarBinary, unlimited, 0},
    {"blob", adLongVarBinary, unlimited, 0},
};
} // namespace

detail::Column columnForDeclaredType(const QString& name, const QString& declaredType) {
    detail::Column column;
    column.name = name;
    // The base may hold only letters and spaces, which lets "double precision" through, and it is
    // lazy so trailing blanks stay out. "decimal(10, 2)" gives base "decimal", first "10" and
    // third "2". "varchar(max)" gives first "max".
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*([a-z ]+?)\s*(?:\(\s*(\w+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = shape.match(declaredType);
    if (!match.hasMatch())
        return column;
    const QString base = match.captured(1).toLower();
    const QString first = match.captured(2);
    const bool isMax = first.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0;
    bool sized = false;
    // Without an argument the length is 1, so plain "char" becomes adChar of size 1.
    const long length = first.isEmpty() ? 1 : first.toLong(&sized);
    // "varchar(abc)" stops here with only the name set.
    if (!first.isEmpty() && !sized && !isMax)
        return column;

    if (base == u"char" || base == u"character") {
        column.type = adChar;
        column.definedSize = length;
    } else if (base == u"nchar") {
        column.type = adWChar;
        column.definedSize = length;
    } else if (base == u"varchar" || base == u"character varying") {
        column.type = isMax ? adLongVarChar : adVarChar;
        column.definedSize = isMax ? unlimited : length;
    } else if (base == u"nvarchar") {
        column.type = isMax ? adLongVarWChar : adVarWChar;
        // Matches the ntext row of fixedTypes: half the unlimited size.
        column.definedSize = isMax ? unlimited / 2 : length;
    } else if (base == u"decimal" || base == u"numeric") {
        column.type = adNumeric;
        column.definedSize = 19;
        // Without arguments the precision is 18 and the scale is 0, since toInt of empty text
        // gives 0. "decimal(10,2)" gives precision 10 and scale 2.
        column.precision = first.isEmpty() ? 18 : static_cast<int>(length);
        column.scale = match.captured(3).toInt();
    } else if (base == u"binary") {
        column.type = adBinary;
        column.definedSize = length;
    } else if (base == u"varbinary") {
        column.type = isMax ? adLongVarBinary : adVarBinary;
        column.definedSize = isMax ? unlimited : length;
    } else {
        // A linear search. Any argument is ignored here, so "int(11)" still becomes adInteger 4,
        // and an unknown name leaves the type as it was.
        for (const TypeEntry& entry : fixedTypes) {
            if (base == QLatin1String(entry.name)) {
                column.type = entry.type;
                column.definedSize = entry.size;
                column.precision = entry.precision;
                break;
            }
        }
    }
    return column;
}

} // namespace ado::sqlite
