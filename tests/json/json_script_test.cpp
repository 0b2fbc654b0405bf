/*
 * Exercises cJSONScript, which parses a JSON script and evaluates it to text. Array items are
 * evaluated and their outputs concatenated, and objects are commands such as get, set, if, switch,
 * return, alert and input. Other command names such as fecha, hoy and Total come out as
 * <%NAME(args)%> markers. Cases check outputs, variables kept across Eval calls on one instance,
 * dialogs shown through ScriptedDialogs, and the error numbers raised for values of the wrong
 * kind. They also check the nesting cut at MaxDepth and ExecCommand on an already parsed value.
 */
#include "json/json_parser.h"
#include "json/json_script.h"

#include "platform/runtime_error.h"
#include "support/scripted_dialogs.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>

using json::cJSONScript;
using testing_support::ScriptedDialogs;

namespace {

// Returns the RuntimeError number, or 0 when the action throws nothing.
long errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::RuntimeError& error) {
        return error.Number;
    }
    return 0;
}

// A script of `depth` arrays inside the top-level one, the innermost holding 'x'.
QString nestedScript(int depth) {
    // Uses depth+1 openers, so a depth of 0 gives ['x'].
    return QString(depth + 1, u'[') + QStringLiteral("'x'") + QString(depth + 1, u']');
}

} // namespace

// if compares texts regardless of case, accented letters included, so 'Ñandú' equals 'ñANDÚ', and
// the type name may be in any case. '10' against '9' compares as text, so gt is false. An unlisted
// type such as same gives the false branch, and a missing false branch adds nothing. switch
// matches its case regardless of case and falls back to default. An item with no case key matches
// an empty case where a null case does not.
TEST(cJSONScript, ScriptsWithoutBoxes) {
    // Marker commands keep their arguments: an object's member values are joined by commas with
    // Booleans as True, an empty array gives empty parentheses, and the name is upper-cased, so
    // Total becomes TOTAL. return does not stop the array, so a following null still prints.
    // Literals in a nested array print as 1.5, -2, 2.5, true, false, null and bare text.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"['Hello ', {'get': {'name': 'user', 'default': 'guest'}}]", u"Hello guest"},
        {u"[{'if': {'value1': 'abc', 'value2': 'ABC', 'type': 'eq', 'true': 'same', 'false': 'different'}}]",
         u"same"},
        {u"[{'if': {'value1': 'abc', 'value2': 'ABC', 'type': 'gt', 'true': 'same', 'false': 'different'}}]",
         u"same"},
        {u"[{'if': {'value1': 'abc', 'value2': 'ABC', 'type': 'lt', 'true': 'same', 'false': 'different'}}]",
         u"different"},
        {u"[{'if': {'value1': '10', 'value2': '9', 'type': 'gt', 'true': 'yes', 'false': 'no'}}]", u"no"},
        {u"[{'if': {'value1': 'b', 'value2': 'b', 'type': 'GTE', 'true': 'yes', 'false': 'no'}}]", u"yes"},
        {u"[{'if': {'value1': 'a', 'value2': 'b', 'type': 'lte', 'true': 'yes', 'false': 'no'}}]", u"yes"},
        {u"[{'if': {'value1': 'a', 'value2': 'a', 'type': 'same', 'true': 'yes', 'false': 'no'}}]", u"no"},
        {u"[{'if': {'value1': 'Ñandú', 'value2': 'ñANDÚ', 'type': 'eq', 'true': 'yes', 'false': 'no'}}]",
         u"yes"},
        {u"[{'if': {'value1': 'a', 'value2': 'a', 'type': 'eq', 'true': {'return': 'deep'}}}]", u"deep"},
        {u"[{'if': {'value1': 'a', 'value2': 'b', 'type': 'eq', 'true': 'yes'}}]", u""},
        {u"[{'switch': {'default': 'none', 'case': 'B', 'items': [{'case': 'a', 'return': 'one'}, "
         u"{'case': 'b', 'return': 'two'}]}}]",
         u"two"},
        {u"[{'switch': {'default': 'none', 'case': 'c', 'items': [{'case': 'a', 'return': 'one'}, "
         u"{'case': 'b', 'return': 'two'}]}}]",
         u"none"},
        {u"[{'switch': {'default': 'none', 'case': '', 'items': [{'case': null, 'return': 'null'}, "
         u"{'return': 'no case'}]}}]",
         u"no case"},
        {u"[{'switch': {'case': 2, 'items': [{'case': 2, 'return': 'number'}]}}]", u"number"},
        {u"[{'fecha': {'formato': 'dd/mm', 'dias': '3'}}]", u"<%FECHA(dd/mm,3)%>"},
        {u"[{'hoy': 'x'}]", u"<%HOY(x)%>"},
        {u"[{'hoy': []}]", u"<%HOY()%>"},
        {u"[{'Total': {'a': 1.5, 'b': true, 'c': ''}}]", u"<%TOTAL(1.5,True,)%>"},
        {u"[{'return': 'abc'}, null]", u"abcnull"},
        {u"[{'RETURN': 'abc', 'Hoy': 'x'}]", u"abc<%HOY(x)%>"},
        {u"{}", u""},
        {u"[]", u""},
        {u"[[1.5, -2, 0.25e1, true, false, null, 'x', [['y']]]]", u"1.5-22.5truefalsenullxy"},
    };
    // Each case gets a fresh evaluator so that no variable set by one script reaches the next.
    for (const auto& [script, output] : cases) {
        cJSONScript evaluator;
        EXPECT_EQ(evaluator.Eval(QString::fromUtf16(script)), QString::fromUtf16(output))
            << QString::fromUtf16(script).toStdString();
    }
}

// get reads a variable or its default, and set stores a value and outputs nothing. One instance
// keeps the values across Eval calls.
TEST(cJSONScript, VariablesLiveAsLongAsTheInstance) {
    const QString greeting = QStringLiteral("['Hello ', {'get': {'name': 'user', 'default': 'guest'}}]");
    cJSONScript evaluator;
    EXPECT_EQ(evaluator.Eval(greeting), QStringLiteral("Hello guest"));
    EXPECT_EQ(evaluator.Eval(QStringLiteral("[{'set': {'name': 'user', 'value': 'Ana'}}]")), QString());
    EXPECT_EQ(evaluator.Eval(greeting), QStringLiteral("Hello Ana"));
    // Names are compared exactly.
    EXPECT_EQ(evaluator.Eval(QStringLiteral("[{'get': {'name': 'USER', 'default': 'guest'}}]")),
              QStringLiteral("guest"));
    // A value computed by other commands, replaced by a later set.
    EXPECT_EQ(evaluator.Eval(QStringLiteral("[{'set': {'name': 'user', 'value': {'return': 'Bea'}}}, "
                                            "{'get': {'name': 'user'}}]")),
              QStringLiteral("Bea"));
    // A temporary instance has no user variable, so the default shows again.
    EXPECT_EQ(cJSONScript().Eval(greeting), QStringLiteral("Hello guest"));
}

// alert, with its name matched in any case, shows one OK information box whose title can itself be
// computed by a nested command. It contributes nothing, so the output is just the texts around it.
TEST(cJSONScript, AlertShowsAnInformationBoxAndAddsNothing) {
    ScriptedDialogs dialogs;
    dialogs.answerMessage(platform::answer::OK);
    cJSONScript evaluator;
    EXPECT_EQ(
        evaluator.Eval(QStringLiteral("['a', {'ALERT': {'message': 'm', 'title': {'return': 't'}}}, 'b']")),
        QStringLiteral("ab"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const auto& box = dialogs.last();
    EXPECT_EQ(box.kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(box.text, QStringLiteral("m"));
    EXPECT_EQ(box.title, QStringLiteral("t"));
    EXPECT_EQ(box.icon, platform::Icon::Information);
    EXPECT_EQ(box.buttons, platform::Buttons::OK);
}

// Input answers are queued in order. The first run gets 42 and the second a cancel, which
// contributes an empty string. The dialog's default is itself a get command.
TEST(cJSONScript, InputGivesTheTypedTextOrEmptyWhenCancelled) {
    ScriptedDialogs dialogs;
    dialogs.answerInput(QStringLiteral("42"));
    dialogs.answerInput(std::nullopt);
    cJSONScript evaluator;
    const QString script = QStringLiteral(
        "['[', {'input': {'prompt': 'Cantidad', 'title': 'Pedido', 'default': {'get': {'name': 'q', "
        "'default': '1'}}}}, ']']");
    EXPECT_EQ(evaluator.Eval(script), QStringLiteral("[42]"));
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogs::Kind::Input);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Cantidad"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Pedido"));
    EXPECT_EQ(evaluator.Eval(script), QStringLiteral("[]"));
    EXPECT_EQ(dialogs.shown().size(), 2u);
}

// A script that fails to parse shows the parser's error text in an OK exclamation box titled
// Parser Error and yields an empty string. In the second case the quote holds the script's last 20
// characters.
TEST(cJSONScript, AScriptThatDoesNotParseShowsParserErrorAndRunsNothing) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"hello", u"Invalid JSON"},
        {u"[{'alert': {'message': 'm'}}", u"Missing ']': ': {'message': 'm'}}\r\n"},
    };
    for (const auto& [script, errors] : cases) {
        ScriptedDialogs dialogs;
        dialogs.answerMessage(platform::answer::OK);
        EXPECT_EQ(cJSONScript().Eval(QString::fromUtf16(script)), QString());
        ASSERT_EQ(dialogs.shown().size(), 1u) << QString::fromUtf16(script).toStdString();
        EXPECT_EQ(dialogs.last().text, QString::fromUtf16(errors));
        EXPECT_EQ(dialogs.last().title, QStringLiteral("Parser Error"));
        EXPECT_EQ(dialogs.last().icon, platform::Icon::Exclamation);
        EXPECT_EQ(dialogs.last().buttons, platform::Buttons::OK);
    }
}

// A fresh evaluator runs each script, and the number it raises is compared. 424 comes from numbers
// or Booleans directly in the top-level array, an object with a text member at the top, a text or
// number as alert, null as hoy, false as return, an array as set, or a text as a switch item. An
// empty object or array where a value is read gives TypeMismatch, as does a switch without items.
// A null name or argument gives InvalidUseOfNull.
TEST(cJSONScript, ValuesOfTheWrongKindRaiseRunTimeErrors) {
    const std::pair<const char16_t*, long> cases[] = {
        {u"[1]", 424},
        {u"[true]", 424},
        {u"{'a': 'b'}", 424},
        {u"[{'alert': 'text'}]", 424},
        {u"[{'alert': 5}]", 424},
        {u"[{'hoy': null}]", 424},
        {u"[{'return': false}]", 424},
        {u"[{'set': []}]", 424},
        {u"[{'return': {}}]", platform::errors::TypeMismatch},
        {u"[{'return': ['a']}]", platform::errors::TypeMismatch},
        {u"[{'hoy': {'a': {}}}]", platform::errors::TypeMismatch},
        {u"[{'switch': {'case': 'a'}}]", platform::errors::TypeMismatch},
        {u"[{'switch': {'case': 'a', 'items': ['a']}}]", 424},
        {u"[{'get': {'name': null}}]", platform::errors::InvalidUseOfNull},
        {u"[{'hoy': {'a': null}}]", platform::errors::InvalidUseOfNull},
    };
    for (const auto& [script, number] : cases) {
        cJSONScript evaluator;
        EXPECT_EQ(errorNumberOf([&] { (void)evaluator.Eval(QString::fromUtf16(script)); }), number)
            << QString::fromUtf16(script).toStdString();
    }
}

// MaxDepth-1 arrays inside the top-level one still evaluate. At MaxDepth the innermost part is
// replaced by one error text, and deeper scripts give that same single text. The last check wraps
// the too-deep chain between '<' and '>' to show that evaluation goes on around the cut.
TEST(cJSONScript, NestingBeyondTheLimitIsCutAndEvaluationGoesOn) {
    const std::pair<int, const char16_t*> cases[] = {
        {cJSONScript::MaxDepth - 1, u"x"},
        {cJSONScript::MaxDepth, u"ERROR: Nesting level exceeded."},
        {cJSONScript::MaxDepth + 30, u"ERROR: Nesting level exceeded."},
    };
    for (const auto& [depth, output] : cases) {
        cJSONScript evaluator;
        EXPECT_EQ(evaluator.Eval(nestedScript(depth)), QString::fromUtf16(output)) << depth;
    }
    cJSONScript evaluator;
    const QString around = QStringLiteral("['<', ") + nestedScript(cJSONScript::MaxDepth).mid(1).chopped(1) +
                           QStringLiteral(", '>']");
    EXPECT_EQ(evaluator.Eval(around), QStringLiteral("<ERROR: Nesting level exceeded.>"));
}

// Three runs throw TypeMismatch from 30 levels down. The depth count must come back each time, or
// the later run of MaxDepth-1 levels would be cut.
TEST(cJSONScript, AFailedRunLeavesTheNestingCountAsItWas) {
    cJSONScript evaluator;
    const QString failing = QString(30, u'[') + QStringLiteral("{'return': {}}") + QString(30, u']');
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(errorNumberOf([&] { (void)evaluator.Eval(failing); }), platform::errors::TypeMismatch);
    EXPECT_EQ(evaluator.Eval(nestedScript(cJSONScript::MaxDepth - 1)), QStringLiteral("x"));
}

// ExecCommand takes a value already parsed. An array's items are joined as in Eval, -0.50 prints
// as -0.5, an Empty value gives an empty string, and a bare Boolean prints as false.
TEST(cJSONScript, ExecCommandEvaluatesOneValue) {
    cJSONScript evaluator;
    const json::JsonValue value = json::AnalizarJSON(QStringLiteral("[{'hoy': 'x'}, -0.50, null]"));
    EXPECT_EQ(evaluator.ExecCommand(value), QStringLiteral("<%HOY(x)%>-0.5null"));
    EXPECT_EQ(evaluator.ExecCommand(json::JsonValue()), QString());
    EXPECT_EQ(evaluator.ExecCommand(json::JsonValue::fromBoolean(false)), QStringLiteral("false"));
}
