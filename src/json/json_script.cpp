/*
 * Turns JSON-encoded scripts into text. Eval parses with the lenient parser, rejects a script that
 * left any parser message or no value, and walks the top-level array: texts and nulls are copied,
 * arrays and objects go to ExecCommand. ExecCommand turns plain values into text and hands each
 * object member to runCommand, which picks the command by its key without regard to letter case
 * and reads the command's named parts through evaluate, so any part can itself be a command.
 * depth_ counts the running ExecCommand calls, and variables_ lasts across commands and across
 * Eval calls. Values of the wrong kind raise platform run-time errors that nothing here catches.
 */
#include "json_script.h"

#include "json_parser.h"
#include "string_builder.h"

#include "platform/operator_dialogs.h"
#include "platform/runtime_error.h"
#include "platform/text_rules.h"
#include "platform/value.h"

namespace json {

namespace {

// Returned instead of evaluating once MaxDepth calls are running; it is appended to the caller's
// output like any other text, not raised.
const QString kNestingExceeded = QStringLiteral("ERROR: Nesting level exceeded.");

// The platform's error for a value used where an object is needed.
constexpr long kObjectRequired = 424;

// Raised for a value that cannot stand where a command or its named parts are expected: a
// top-level boolean or number, a null, boolean or number command value, or a non-object where
// parts are read.
[[noreturn]] void raiseObjectRequired() {
    throw platform::RuntimeError(kObjectRequired, QStringLiteral("Object required"),
                                 QStringLiteral("cJSONScript"));
}
[[noreturn]] void raiseTypeMismatch() {
    throw platform::RuntimeError(platform::errors::TypeMismatch, QStringLiteral("Type mismatch"),
                                 QStringLiteral("cJSONScript"));
}

// A number in the regional format with "." as decimal separator, so that a script's output reads
// the same on every workstation.
QString numberText(const Decimal& number) {
    return number.toRegionalString().replace(u',', u'.');
}

// A plain value read as text where a command needs one (a variable name, a test type, a case, a
// marker's argument). Null used as text is the platform's invalid use of Null; an object or array
// has no text.
QString textOf(const JsonValue& value) {
    // Only plain values have text; Empty gives empty text, while null and booleans take the
    // platform's own conversion.
    switch (value.kind()) {
    case JsonValue::Kind::Empty:
        return QString();
    case JsonValue::Kind::Null:
        return platform::Value::null().toText();
    case JsonValue::Kind::Boolean:
        return platform::Value::fromBoolean(value.toBoolean()).toText();
    case JsonValue::Kind::Number:
        return numberText(value.toNumber());
    case JsonValue::Kind::Text:
        return value.toText();
    case JsonValue::Kind::Object:
    case JsonValue::Kind::Array:
        break;
    }
    // Reached only for objects and arrays, since every other kind returns inside the switch.
    raiseTypeMismatch();
}

// The value of a command that reads named parts.
const JsonObject& commandObject(const JsonValue& value) {
    if (!value.isObject())
        raiseObjectRequired();
    return value.toObject();
}

bool isCommand(const QString& key, QStringView command) {
    return key.compare(command, Qt::CaseInsensitive) == 0;
}

// Counts one running ExecCommand call; the count goes back down however the call ends.
class DepthGuard {
public:
    // The decrement sits in the destructor so that it also runs when a command throws; otherwise a
    // run-time error would leave depth_ raised for every later Eval.
    explicit DepthGuard(std::int32_t& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    std::int32_t& depth_;
};

} // namespace

QString cJSONScript::Eval(const QString& sJSON) {
    const JsonValue script = AnalizarJSON(sJSON);
    const QString errors = ErroresJSON();
    // A partial tree is never run: any parser message rejects the whole script, even when a value
    // came back.
    if (!errors.isEmpty() || script.isEmpty()) {
        platform::MsgBox(errors, platform::Buttons::OK, platform::Icon::Exclamation,
                         QStringLiteral("Parser Error"));
        return QString();
    }
    // An empty object gives empty text; any object with members raises Object required.
    if (script.isObject()) {
        // The items of the script are taken by position, which an object's members do not have.
        if (script.toObject().Count() > 0)
            raiseObjectRequired();
        return QString();
    }
    cStringBuilder output;
    for (const JsonValue& item : script.toArray()) {
        switch (item.kind()) {
        case JsonValue::Kind::Null:
            output.Append(u"null");
            break;
        case JsonValue::Kind::Text:
            output.Append(item.toText());
            break;
        case JsonValue::Kind::Object:
        case JsonValue::Kind::Array:
            output.Append(ExecCommand(item));
            break;
        // Unlike inside ExecCommand, top-level booleans and numbers are not converted to text but
        // raise.
        default:
            raiseObjectRequired();
        }
    }
    return output.toString();
}

QString cJSONScript::ExecCommand(const JsonValue& value) {
    // Checked before the guard counts this call: with MaxDepth 41, depth_ reads 41 when 41 calls
    // are running, so the 42nd nested call returns the marker text without being counted.
    if (depth_ >= MaxDepth)
        return kNestingExceeded;
    const DepthGuard guard(depth_);
    switch (value.kind()) {
    case JsonValue::Kind::Empty:
        return QString();
    case JsonValue::Kind::Null:
        return QStringLiteral("null");
    case JsonValue::Kind::Boolean:
        return value.toBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Kind::Number:
        return numberText(value.toNumber());
    case JsonValue::Kind::Text:
        return value.toText();
    case JsonValue::Kind::Array: {
        cStringBuilder output;
        for (const JsonValue& item : value.toArray())
            output.Append(ExecCommand(item));
        return output.toString();
    }
    case JsonValue::Kind::Object: {
        cStringBuilder output;
        // Members run in the order the object iterates them, so a "set" placed before a "get" in
        // one object is seen by it.
        for (const auto& [key, member] : value.toObject())
            output.Append(runCommand(key, member));
        return output.toString();
    }
    }
    return QString();
}

QString cJSONScript::evaluate(const JsonObject& command, const QString& part) {
    // A missing part gives the shared empty value, which ExecCommand turns into empty text.
    return ExecCommand(command.Item(part));
}

QString cJSONScript::runCommand(const QString& key, const JsonValue& value) {
    // Texts, objects and arrays pass; a null, boolean or number raises even under an unknown key,
    // so {"x": 1} is an error rather than a marker.
    if (value.isNull() || value.isBoolean() || value.isNumber())
        raiseObjectRequired();

    if (isCommand(key, u"alert")) {
        const JsonObject& command = commandObject(value);
        const QString message = evaluate(command, QStringLiteral("message"));
        const QString title = evaluate(command, QStringLiteral("title"));
        platform::MsgBox(message, platform::Buttons::OK, platform::Icon::Information, title);
        return QString();
    }
    if (isCommand(key, u"input")) {
        const JsonObject& command = commandObject(value);
        platform::InputBoxRequest request;
        request.prompt = evaluate(command, QStringLiteral("prompt"));
        request.title = evaluate(command, QStringLiteral("title"));
        request.defaultText = evaluate(command, QStringLiteral("default"));
        // A box that returns no value gives empty text.
        return platform::dialogs().inputBox(request).value_or(QString());
    }
    if (isCommand(key, u"switch")) {
        const JsonObject& command = commandObject(value);
        // The default is evaluated first and always, so commands inside it run even when a case
        // matches.
        QString result = evaluate(command, QStringLiteral("default"));
        const QString wanted = evaluate(command, QStringLiteral("case")).toLower();
        const JsonValue& items = command.Item(QStringLiteral("items"));
        // A missing "items" part is the empty value, not an array, and raises here.
        if (!items.isArray())
            raiseTypeMismatch();
        for (const JsonValue& item : items.toArray()) {
            const JsonObject& choice = commandObject(item);
            // Each item's case is read with textOf, not evaluated: a command there raises Type
            // mismatch. With "case": "B", an item case "b" matches because both sides are lowered.
            const JsonValue& itemCase = choice.Item(QStringLiteral("case"));
            // A null case matches nothing.
            if (!itemCase.isNull() && textOf(itemCase).toLower() == wanted) {
                result = evaluate(choice, QStringLiteral("return"));
                break;
            }
        }
        return result;
    }
    if (isCommand(key, u"set")) {
        const JsonObject& command = commandObject(value);
        // The value is evaluated before the name is read; names are kept exactly as written, so
        // "X" and "x" are two variables.
        const QString stored = evaluate(command, QStringLiteral("value"));
        variables_.insert(textOf(command.Item(QStringLiteral("name"))), stored);
        return QString();
    }
    if (isCommand(key, u"get")) {
        const JsonObject& command = commandObject(value);
        const QString name = textOf(command.Item(QStringLiteral("name")));
        auto variable = variables_.find(name);
        // Reading an unknown name creates it with empty text.
        if (variable == variables_.end())
            variable = variables_.insert(name, QString());
        // The stored text goes through ExecCommand, which returns text unchanged but counts one
        // more depth level; an empty result, whether stored empty or never set, falls back to the
        // default part.
        QString result = ExecCommand(JsonValue::fromText(*variable));
        if (result.isEmpty())
            result = evaluate(command, QStringLiteral("default"));
        return result;
    }
    if (isCommand(key, u"if")) {
        const JsonObject& command = commandObject(value);
        const QString a = evaluate(command, QStringLiteral("value1"));
        const QString b = evaluate(command, QStringLiteral("value2"));
        const QString type = textOf(command.Item(QStringLiteral("type")));
        // The ordering tests compare the texts by character code, not as numbers.
        bool holds = false;
        // The type is matched without regard to letter case; an unknown type leaves holds false
        // and runs the "false" part. By character code, "10" gt "9" is false because "1" sorts
        // before "9".
        if (isCommand(type, u"eq"))
            holds = platform::equalsNoCase(a, b);
        else if (isCommand(type, u"gt"))
            holds = a > b;
        else if (isCommand(type, u"lt"))
            holds = a < b;
        else if (isCommand(type, u"gte"))
            holds = a >= b;
        else if (isCommand(type, u"lte"))
            holds = a <= b;
        // Only the chosen branch is evaluated, so commands in the other one never run.
        return evaluate(command, holds ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (isCommand(key, u"return")) {
        // The value of return must be a text; an object raises here.
        if (!value.isText())
            raiseTypeMismatch();
        return value.toText();
    }

    // Any other key is a call marker for a later stage, with the value's members as arguments.
    QString arguments;
    // Arguments are the members' texts joined by commas with no quoting, so {"sum": {"a": 1.5,
    // "b": "x"}} gives "<%SUM(1.5,x)%>"; a member that is an object or array raises Type mismatch,
    // and an array value gives empty parentheses.
    if (value.isObject()) {
        bool first = true;
        for (const auto& member : value.toObject()) {
            if (!first)
                arguments += u',';
            arguments += textOf(member.second);
            first = false;
        }
    } else if (value.isText()) {
        arguments = value.toText();
    }
    return QStringLiteral("<%") + key.toUpper() + u'(' + arguments + QStringLiteral(")%>");
}

} // namespace json
