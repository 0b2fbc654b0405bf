#pragma once

#include "json_value.h"

#include <QString>

namespace json {

// The module JSON: a lenient reader of JSON text. It accepts strings between apostrophes, keys
// without quotes, missing commas, comments and parentheses, and never raises an error to its
// caller: problems are written as readable lines into the module's error text, which the caller
// reads after the parse with ErroresJSON. The tree returned may then be partial.
//
// One parse at a time, on the user-interface thread: the error text is shared by the module.

// Containers nested deeper than this stop the parse with a message instead of exhausting the stack.
inline constexpr int MaxNestingJSON = 1000;

// The top-level object or array of the text, or an empty value ("nothing") when the text does not
// start, after blanks and comments, with "{" or "[".
JsonValue AnalizarJSON(const QString& text);

// The error text of the last parse: empty when it went well.
QString ErroresJSON();

} // namespace json
