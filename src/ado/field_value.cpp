/*
 * Converts a value written to a field into the kind its ADO type holds, and tells which types can
 * be matched by equality. valueForType switches on the type code and turns any
 * platform::RuntimeError from a conversion into ADO error 3421.
 */
#include "field_value.h"

#include "ado/constants.h"
#include "connection_state.h"

namespace ado::detail {

platform::Value valueForType(const platform::Value& value, int adoType) {
    using platform::Value;
    // This check runs before the switch, so even an unlisted type code gets null for empty input.
    if (value.isEmpty() || value.isNull())
        return Value::null();
    try {
        switch (adoType) {
        case adChar:
        case adWChar:
        case adVarChar:
        case adVarWChar:
        case adLongVarChar:
        case adLongVarWChar:
        case adBSTR:
        case adGUID:
            return Value(value.toText());
        case adTinyInt:
        case adUnsignedTinyInt:
        case adSmallInt:
            return Value::fromInteger(value.toInteger());
        case adInteger:
        case adUnsignedSmallInt:
            return Value::fromLong(value.toLong());
        case adBigInt:
        case adUnsignedInt:
        case adUnsignedBigInt:
        case adDouble:
        case adSingle:
            // adBigInt and the unsigned 32- and 64-bit types share the floating path, so writing
            // "12" to an adBigInt column yields the double 12.
            return Value::fromDouble(value.toDouble());
        case adNumeric:
        case adDecimal:
            return Value::fromDecimal(value.toDouble());
        case adCurrency:
            return Value::fromCurrency(value.toCurrency());
        case adBoolean:
            return Value::fromBoolean(value.toBoolean());
        case adDate:
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp:
            return Value::fromDate(value.toDate());
        default:
            // Unlisted codes such as adBinary or adVariant keep the value as given.
            return value;
        }
    } catch (const platform::RuntimeError&) {
        raiseAdo(errors::WrongType, QStringLiteral("ADODB.Field"));
    }
}

// Floating, binary and long text types return false, so equality on their values is not used to
// find a row again.
bool comparesExactly(int adoType) {
    switch (adoType) {
    case adSingle:
    case adDouble:
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
    case adLongVarChar:
    case adLongVarWChar:
        return false;
    default:
        return true;
    }
}

} // namespace ado::detail
