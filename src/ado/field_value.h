#pragma once

#include "platform/value.h"

namespace ado::detail {

// A value written to a field, converted to the kind the field's ADO type holds: text for the text
// types, a 32-bit integer for the integer types, a boolean for adBoolean and so on. Empty and null
// become null. A value that does not convert raises 3421.
platform::Value valueForType(const platform::Value& value, int adoType);

// True for the types whose values compare exactly (used to find a row again by its values).
bool comparesExactly(int adoType);

} // namespace ado::detail
