#pragma once

#include "json_value.h"

#include <QHash>
#include <QString>

#include <cstdint>

namespace json {

// Runs small scripts written in JSON and gives the text they produce. A script is an array of
// items: texts are copied to the output, objects are commands. Command keys (letter case ignored):
//
//   alert  {message, title}                 shows a message box; adds nothing
//   input  {prompt, title, default}         asks the operator; adds the text typed
//   switch {default, case, items: [{case, return}...]}
//   set    {name, value} / get {name, default}   named variables kept by the instance
//   if     {value1, value2, type: eq|gt|lt|gte|lte, true, false}   compares texts
//   return "text"                           adds the text as it is
//   any other key K with an object or text  adds the marker "<%K(arguments)%>" for a later stage
//
// Errors are not trapped: a command whose value has the wrong kind raises a run-time error that
// ends Eval. The boxes go through the operator-dialog interface.
class cJSONScript {
public:
    // Deepest nesting of ExecCommand calls that still evaluate.
    static constexpr std::int32_t MaxDepth = 41;

    // Parses the script and gives the text it produces. A script that does not parse shows the
    // parser's errors in a "Parser Error" box and gives empty text.
    QString Eval(const QString& sJSON);
    // Evaluates one value: texts as they are, numbers in the regional format with "." as decimal
    // separator, arrays item by item, objects as commands.
    QString ExecCommand(const JsonValue& value);

private:
    QString runCommand(const QString& key, const JsonValue& value);
    // Evaluates the member `part` of a command's object value (empty when it has none).
    QString evaluate(const JsonObject& command, const QString& part);

    // Variables by exact name; created on first use and kept from one Eval to the next.
    QHash<QString, QString> variables_;
    std::int32_t depth_ = 0;
};

} // namespace json
