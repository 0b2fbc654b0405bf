/*
 * Checks the lenient JSON reader AnalizarJSON against expected trees and error texts. Each table
 * case parses a string, renders the result with the compact dump and compares both that and the
 * ErroresJSON text from the same parse. Tables of Case records cover well-formed, lenient and
 * faulty input and go through expectParses. Separate tests check that numbers are read with a
 * point whatever the locale, that each parse replaces the error text, and that long quotes and
 * deep nesting stay bounded. Others check that repeated keys are refused in large objects and how
 * the array and object accessors fail.
 */
#include "json/json_parser.h"

#include "platform/runtime_error.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>

using json::AnalizarJSON;
using json::ErroresJSON;
using json::JsonValue;

namespace {

// The tree written compactly: numbers with ".", texts between double quotes as they are, keys
// bare, an empty value as ~ and no value at all as "nothing".
QString dump(const JsonValue& value) {
    // Recurses on the value's kind. Every listed kind returns, so the final return is reached only
    // for a kind outside this switch.
    switch (value.kind()) {
    case JsonValue::Kind::Empty:
        return QStringLiteral("~");
    case JsonValue::Kind::Null:
        return QStringLiteral("null");
    case JsonValue::Kind::Boolean:
        return value.toBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Kind::Number:
        // Numbers render through the decimal's own toString, which the cases expect to use a point
        // and drop exponents and trailing zeros: -1.5e2 shows as -150 and 1E-2 as 0.01.
        return value.toNumber().toString();
    case JsonValue::Kind::Text:
        // Texts are wrapped in quotes without escaping, so an embedded quote shows as it is, as in
        // the say "hi" case.
        return u'"' + value.toText() + u'"';
    case JsonValue::Kind::Object: {
        QStringList members;
        // Members come out in the order the object yields them. The {'b':1,'a':2,'A':3} case
        // expects insertion order, with 'a' and 'A' as different keys.
        for (const auto& [key, member] : value.toObject())
            members << key + u':' + dump(member);
        return u'{' + members.join(u',') + u'}';
    }
    case JsonValue::Kind::Array: {
        QStringList items;
        for (const JsonValue& item : value.toArray())
            items << dump(item);
        return u'[' + items.join(u',') + u']';
    }
    }
    return {};
}

// A parse that yields an Empty value becomes the word nothing. This tells a failed parse apart
// from an Empty member inside a tree, which dump shows as ~.
QString parsed(const QString& text) {
    const JsonValue value = AnalizarJSON(text);
    return value.isEmpty() ? QStringLiteral("nothing") : dump(value);
}

// One table row: the input, the expected dump and the expected ErroresJSON text, all as UTF-16
// literals.
struct Case {
    const char16_t* text;
    const char16_t* tree;
    const char16_t* errors;
};

// ErroresJSON is read after parsed because it reports the parse just made. The input is streamed
// into each failure message to name the failing row.
void expectParses(const Case& c) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(parsed(text), QString::fromUtf16(c.tree)) << text.toStdString();
    EXPECT_EQ(ErroresJSON(), QString::fromUtf16(c.errors)) << text.toStdString();
}

} // namespace

// Single quotes delimit texts just as double quotes do. Leading blanks, CR, LF and tabs are
// skipped, and text after the closing bracket is ignored without any error line.
TEST(AnalizarJSON, WellFormedDocuments) {
    const Case cases[] = {
        {u"[1, 'a', true, null]", u"[1,\"a\",true,null]", u""},
        {u"{\"a\": [1, {\"b\": false}], \"c\": \"d\"}", u"{a:[1,{b:false}],c:\"d\"}", u""},
        {u"{}", u"{}", u""},
        {u"[]", u"[]", u""},
        {u"  \r\n\t[ ]", u"[]", u""},
        {u"{'b':1,'a':2,'A':3}", u"{b:1,a:2,A:3}", u""},
        {u"[-1.5e2, 0.25, 1E-2, +3]", u"[-150,0.25,0.01,3]", u""},
        {u"[1] and anything after it", u"[1]", u""},
    };
    for (const Case& c : cases)
        expectParses(c);
}

TEST(AnalizarJSON, LenientForms) {
    const Case cases[] = {
        {u"{'a':1 'b':2}", u"{a:1,b:2}", u""},
        {u"[1 2 'x']", u"[1,2,\"x\"]", u""},
        {u"[1, /* two */ 2 // note\n]", u"[1,2]", u""},
        {u"/* lead */ // line\n{'a': 1}", u"{a:1}", u""},
        {u"([1])", u"[1]", u""},
        {u"[/1, *2]", u"[1,2]", u""},
        {u"{first name: 1}", u"{firstname:1}", u""},
        {u"{\"a b\"\t: 1}", u"{ab:1}", u""},
        {u"{'a:b': 1}", u"{a:b:1}", u""},
        {u"{a\\b: 1}", u"{a\\b:1}", u""},
        {u"['say \"hi\"', \"it's\"]", u"[\"say \"hi\"\",\"it's\"]", u""},
    };
    for (const Case& c : cases)
        expectParses(c);
}

TEST(AnalizarJSON, StringEscapes) {
    const Case cases[] = {
        {u"['a\\u00e9b', 'it\\'s', 'x\\qy']", u"[\"aéb\",\"it's\",\"xqy\"]", u""},
        {u"['\\\"\\\\\\/']", u"[\"\"\\/\"]", u""},
        {u"['\\b\\f\\n\\r\\t']", u"[\"\b\f\n\r\t\"]", u""},
        {u"['\\u00C9\\u00f1']", u"[\"Éñ\"]", u""},
        // Hexadecimal digits are read as far as they go; the four characters are passed anyway.
        {u"['\\u41zzb']", u"[\"Ab\"]", u""},
    };
    for (const Case& c : cases)
        expectParses(c);
    // With no hexadecimal digit at all, the escape yields the character with code zero. This case
    // is checked apart because QString::fromUtf16 on a null-terminated literal would stop at that
    // zero.
    EXPECT_EQ(parsed(QStringLiteral("['\\uzzzzb']")),
              QStringLiteral("[\"") + QChar(0) + QStringLiteral("b\"]"));
}

TEST(AnalizarJSON, NumbersAreReadWithAPointOnEveryWorkstation) {
    // The test program pins Spanish (Argentina), whose decimal separator is ",".
    const JsonValue value = AnalizarJSON(QStringLiteral("[1.5]"));
    ASSERT_TRUE(value.isArray());
    ASSERT_EQ(value.toArray().Count(), 1);
    // Item is 1-based, so the only element is Item(1). ReadingTheTree shows Item(0) failing.
    const json::Decimal& number = value.toArray().Item(1).toNumber();
    EXPECT_EQ(number.toString(), QStringLiteral("1.5"));
    // toRegionalString follows the pinned locale, so the same value shows a comma while toString
    // keeps the point.
    EXPECT_EQ(number.toRegionalString(), QStringLiteral("1,5"));
    EXPECT_EQ(ErroresJSON(), QString());
}

// Each case gives the tree built up to the fault and the error lines, each ending in CRLF. Input
// that is neither an object nor an array gives nothing and bare Invalid JSON. A repeated key keeps
// the first value and ends the object. A bad word reports its 1-based position (the t of {'a':
// tru} is character 7) and becomes false or Empty. Reading goes on from that word, so tru} is
// taken as the next bare key and the object then lacks its '}'. A malformed number gives Type
// mismatch and 1e29 gives Overflow.
TEST(AnalizarJSON, FaultsAreReportedAndThePartialTreeKept) {
    const Case cases[] = {
        {u"x", u"nothing", u"Invalid JSON"},
        {u"", u"nothing", u"Invalid JSON"},
        {u" // only a comment\n 5", u"nothing", u"Invalid JSON"},
        {u"{'a':1,'a':2}", u"{a:1}",
         u"This key is already associated with an element of this collection: a\r\n"},
        {u"{'a': tru}", u"{a:false,tru}:~}",
         u"Invalid Boolean at position 7 : tru}\r\nMissing '}': {'a': tru}\r\n"},
        {u"{'a': nul}", u"{a:~,nul}:~}",
         u"Invalid null value at position 7 : nul}\r\nMissing '}': {'a': nul}\r\n"},
        {u"[1", u"[~]", u"Missing ']': [1\r\n"},
        {u"[1,", u"[1,~]", u"Missing ']': [1,\r\n"},
        {u"['abc", u"[\"abc\"]", u"Missing ']': ['abc\r\n"},
        {u"{\"a\" 1}", u"{a:1}", u"Invalid Key at position 6 : a\r\n"},
        {u"{'a':1,}", u"{a:1,}:~}", u"Missing '}': {'a':1,}\r\n"},
        {u"[1,]", u"[1]", u"Type mismatch: ]\r\n"},
        {u"[1,,2]", u"[1]", u"Type mismatch: ,2]\r\n"},
        {u"[1.2.3, 4]", u"[]", u"Type mismatch: , 4]\r\n"},
        {u"{'n': 1e, 'm': 2}", u"{}", u"Type mismatch: n\r\n"},
        {u"[1e29]", u"[]", u"Overflow: ]\r\n"},
        {u"{'x': {'a':1,'a':2}, 'y': 3}", u"{x:{a:1}}",
         u"This key is already associated with an element of this collection: a\r\n"},
        {u"{'a': [1}", u"{a:[1]}", u"Type mismatch: }\r\n"},
    };
    for (const Case& c : cases)
        expectParses(c);
}

// An unreadable word ends the array that holds it. In [[nul], 1] the inner array ends, then the
// outer one meets the same word again and reports it a second time at the same position 3.
TEST(AnalizarJSON, UnreadableWordsInArraysEndTheArray) {
    // Reading the same word again would never get past it.
    const Case cases[] = {
        {u"[tru]", u"[false]", u"Invalid Boolean at position 2 : tru]\r\n"},
        {u"[nul, 1]", u"[~]", u"Invalid null value at position 2 : nul, 1]\r\n"},
        {u"[[nul], 1]", u"[[~],~]",
         u"Invalid null value at position 3 : nul], 1]\r\nInvalid null value at position 3 : nul], 1]\r\n"},
    };
    for (const Case& c : cases)
        expectParses(c);
}

// A failure followed by a success leaves an empty error text, because each parse replaces the text
// of the one before.
TEST(AnalizarJSON, TheErrorTextBelongsToTheLastParse) {
    (void)AnalizarJSON(QStringLiteral("nothing here"));
    EXPECT_EQ(ErroresJSON(), QStringLiteral("Invalid JSON"));
    (void)AnalizarJSON(QStringLiteral("[true]"));
    EXPECT_EQ(ErroresJSON(), QString());
}

// Quotes are cut to 200 characters. The line starts with the t at position 7, and its CR comes
// exactly 200 characters after the message prefix.
TEST(AnalizarJSON, LongQuotesInMessagesAreCut) {
    const QString tail(5000, u'x');
    (void)AnalizarJSON(QStringLiteral("{'a': tru") + tail);
    const QString errors = ErroresJSON();
    ASSERT_TRUE(errors.startsWith(QStringLiteral("Invalid Boolean at position 7 : trux")));
    EXPECT_EQ(errors.indexOf(u'\r'), QStringLiteral("Invalid Boolean at position 7 : ").size() + 200);
}

// Exactly MaxNestingJSON levels parse cleanly. One more level, or 200000, still yields an array,
// with a single error at the 1001st opener quoting 20 characters from there: [1 and 18 closers, or
// 20 openers.
TEST(AnalizarJSON, NestingIsLimitedInsteadOfExhaustingTheStack) {
    const auto nested = [](int depth) {
        return QString(depth, u'[') + QStringLiteral("1") + QString(depth, u']');
    };
    (void)AnalizarJSON(nested(json::MaxNestingJSON));
    EXPECT_EQ(ErroresJSON(), QString());

    const std::pair<int, QString> cases[] = {
        {json::MaxNestingJSON + 1, QStringLiteral("[1") + QString(18, u']')},
        {200000, QString(20, u'[')},
    };
    for (const auto& [depth, quoted] : cases) {
        const JsonValue value = AnalizarJSON(nested(depth));
        EXPECT_TRUE(value.isArray());
        EXPECT_EQ(ErroresJSON(), QStringLiteral("Nesting deeper than 1000 levels at position 1001 : ") +
                                     quoted + QStringLiteral("\r\n"))
            << depth;
    }

    // Objects count toward the same limit. Each {'k': is five characters, so the 1001st opener
    // starts at 5*1000+1 = 5001, and the 20-character quote holds four openers.
    QString objects;
    for (int k = 0; k < 5000; ++k)
        objects += QStringLiteral("{'k':");
    (void)AnalizarJSON(objects + QStringLiteral("1"));
    EXPECT_EQ(ErroresJSON(),
              QStringLiteral("Nesting deeper than 1000 levels at position 5001 : {'k':{'k':{'k':{'k':\r\n"));
}

// Forty distinct keys k0 to k39 are followed by a repeated k7. The repeat is refused after all
// forty are stored, lookup by key is case-sensitive, and a missing key gives an Empty value rather
// than an error.
TEST(AnalizarJSON, LargeObjectsStillRefuseRepeatedKeys) {
    QString text = QStringLiteral("{");
    for (int k = 0; k < 40; ++k)
        text += QStringLiteral("'k%1': %1, ").arg(k);
    text += QStringLiteral("'k7': 0}");
    const JsonValue value = AnalizarJSON(text);
    EXPECT_EQ(value.toObject().Count(), 40);
    EXPECT_EQ(dump(value.toObject().Item(QStringLiteral("k39"))), QStringLiteral("39"));
    EXPECT_TRUE(value.toObject().Item(QStringLiteral("K39")).isEmpty());
    EXPECT_EQ(ErroresJSON(),
              QStringLiteral("This key is already associated with an element of this collection: k7\r\n"));
}

TEST(JsonValue, ReadingTheTree) {
    const JsonValue value = AnalizarJSON(QStringLiteral("[{'a': 'x'}, 2]"));
    const json::JsonArray& array = value.toArray();
    // Returns the RuntimeError number, or 0 when the action throws nothing.
    const auto errorOf = [](const std::function<void()>& action) -> long {
        try {
            action();
        } catch (const platform::RuntimeError& error) {
            return error.Number;
        }
        return 0;
    };
    EXPECT_EQ(dump(array.Item(1).toObject().Item(QStringLiteral("a"))), QStringLiteral("\"x\""));
    EXPECT_TRUE(array.Item(1).toObject().Item(QStringLiteral("b")).isEmpty());
    // The array holds two items, so both 0 and 3 lie outside the 1-based range. Reading the number
    // 2 as text, or the array as an object, raises TypeMismatch.
    EXPECT_EQ(errorOf([&] { (void)array.Item(0); }), platform::errors::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { (void)array.Item(3); }), platform::errors::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { (void)array.Item(2).toText(); }), platform::errors::TypeMismatch);
    EXPECT_EQ(errorOf([&] { (void)value.toObject(); }), platform::errors::TypeMismatch);
}
