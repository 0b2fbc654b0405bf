/*
 * Adds SQL Server's meaning of LIKE, LEN and CHARINDEX to a SQLite connection, along with the brk_
 * helpers that rewritten SQL and column checks call for CONVERT/CAST, "+", and date and number
 * checks. Failures go through sqlite3_result_error with a "brelkato:<native>:<text>" message from
 * nativeErrorMessage, which the error mapping turns back into SQL Server's number. parseDate,
 * parseNumber and parseInteger are the common readers of written values. The functions exist only
 * on connections passed to registerSqlServerFunctions.
 */
#include "sqlite_functions.h"

#include "like_pattern.h"
#include "text_collation.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ado::sqlite {

namespace {

QString textArgument(sqlite3_value* value) {
    // A NULL value has no text and gives an empty QString. The byte count is read after
    // sqlite3_value_text, so it is the length of that UTF-8 text.
    const auto* data = static_cast<const char*>(static_cast<const void*>(sqlite3_value_text(value)));
    return data ? QString::fromUtf8(data, sqlite3_value_bytes(value)) : QString();
}

void resultText(sqlite3_context* context, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when this returns.
    sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void fail(sqlite3_context* context, long native, const QString& text) {
    const QByteArray message = nativeErrorMessage(native, text).toUtf8();
    sqlite3_result_error(context, message.constData(), static_cast<int>(message.size()));
}

bool anyNull(int count, sqlite3_value** arguments) {
    for (int i = 0; i < count; ++i)
        if (sqlite3_value_type(arguments[i]) == SQLITE_NULL)
            return true;
    return false;
}

// like(pattern, text[, escape]); the compiled pattern is kept while the statement runs.
void likeFunction(sqlite3_context* context, int count, sqlite3_value** arguments) {
    // A NULL pattern, text or escape makes the whole LIKE NULL.
    if (anyNull(count, arguments)) {
        sqlite3_result_null(context);
        return;
    }
    // Slot 0 is tied to the pattern argument. SQLite keeps it across rows only while that argument
    // stays the same, so a constant pattern is compiled once per statement. A cached pattern does
    // not read the escape argument again.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        QChar escape;
        if (count > 2) {
            const QString text = textArgument(arguments[2]);
            // The escape must be exactly one character; an empty or longer escape is an error, not
            // a match failure.
            if (text.size() != 1) {
                sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
                return;
            }
            escape = text[0];
        }
        pattern = new LikePattern(textArgument(arguments[0]), escape);
        // SQLite now owns the pattern and deletes it with this deleter. It is read back because
        // SQLite may already have deleted it.
        sqlite3_set_auxdata(context, 0, pattern, [](void* p) { delete static_cast<LikePattern*>(p); });
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
        if (!pattern) { // SQLite may drop it at once; then this call uses its own copy
            sqlite3_result_int(
                context, LikePattern(textArgument(arguments[0]), escape).matches(textArgument(arguments[1])));
            return;
        }
    }
    sqlite3_result_int(context, pattern->matches(textArgument(arguments[1])) ? 1 : 0);
}

// LEN: characters without the trailing blanks.
void lenFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = textArgument(arguments[0]);
    qsizetype length = text.size();
    // Only spaces are dropped, not tabs or other blanks: 'ab  ' gives 2 and '   ' gives 0.
    while (length > 0 && text[length - 1] == u' ')
        --length;
    sqlite3_result_int64(context, length);
}

// CHARINDEX(searched, text[, start]): 1-based position, 0 when absent, letter case ignored.
void charindexFunction(sqlite3_context* context, int count, sqlite3_value** arguments) {
    // Only the two texts make it NULL. A NULL start reads as 0 and is raised to 1 below.
    if (anyNull(2, arguments)) {
        sqlite3_result_null(context);
        return;
    }
    const QString searched = textArgument(arguments[0]);
    const QString text = textArgument(arguments[1]);
    qsizetype start = count > 2 ? sqlite3_value_int64(arguments[2]) : 1;
    if (start < 1)
        start = 1;
    // An empty search text gives 0. Otherwise the found index is 0-based: searching 'b' in 'ABC'
    // finds index 1 and returns 2.
    const qsizetype found = searched.isEmpty() ? -1 : text.indexOf(searched, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(context, found < 0 ? 0 : found + 1);
}

// ---- Conversions as SQL Server makes them -------------------------------------------------

std::optional<QDateTime> parseDate(QString text, int style = 0) {
    // The ISO forms are tried first whatever the style, so a style only matters for slashed dates.
    text = text.trimmed();
    static const char* const isoFormats[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
        "yyyy-MM-dd HH:mm",        "yyyy-MM-dd",          "yyyyMMdd HH:mm:ss",       "yyyyMMdd"};
    for (const char* format : isoFormats) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    // Day first (style 103 and the regional dates statements are written with); month first only
    // when style 101 says so.
    // Two-digit years as SQL Server reads them: up to 49 in this century.
    const bool monthFirst = style == 101;
    for (const char* format :
         {"d/M/yyyy H:mm:ss", "d/M/yyyy H:mm", "d/M/yyyy", "d/M/yy H:mm:ss", "d/M/yy H:mm", "d/M/yy",
          "d/M/yyyy h:mm:ss AP", "d/M/yyyy h:mm AP", "d/M/yy h:mm AP"}) {
        QString f = QString::fromLatin1(format);
        if (monthFirst)
            f.replace(QStringLiteral("d/M"), QStringLiteral("M/d"));
        QDateTime parsed = QDateTime::fromString(text, f);
        if (parsed.isValid()) {
            // Qt reads "yy" as a year from 1900 to 1999, so years before 1950 move up a century:
            // 49 becomes 2049 and 50 stays 1950.
            if (!f.contains(QLatin1String("yyyy")) && parsed.date().year() < 1950)
                parsed = parsed.addYears(100);
            return parsed;
        }
    }
    // The regional short form of a workstation whose dates are written month first.
    if (!monthFirst && style == 0)
        return parseDate(text, 101);
    return std::nullopt;
}

QString storedDate(const QDateTime& date) {
    // Milliseconds are written only when they are not zero.
    return date.toString(date.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<double> parseNumber(const QString& text) {
    // Accepts surrounding blanks, a sign, digits with an optional point or a leading point, and an
    // exponent. "  -.5e2 " gives -50; "", "1,5" and "1 000" are rejected.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$)"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

std::optional<qint64> parseInteger(const QString& text) {
    static const QRegularExpression integer(QStringLiteral(R"(^\s*[-+]?\d+\s*$)"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Digits that do not fit in 64 bits make toLongLong fail, so the text is rejected rather than
    // wrapped.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString valueText(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(value);
        // Floats are written with 15 significant digits, so 0.1 gives "0.1" rather than its full
        // binary expansion. Every other type comes through SQLite's text of the value.
        return QString::number(d, 'g', 15);
    }
    return textArgument(value);
}

struct TargetType {
    QString base; // lower case
    // -1 means no length was given or the length was "max".
    int length = -1;
    int scale = 0;
};

TargetType targetType(const QString& text) {
    // "numeric(10, 2)" gives base "numeric", length 10, scale 2, and "varchar(max)" gives length
    // -1. Text that does not fit this shape leaves base empty, which convertFunction rejects with
    // 243.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*([a-z ]+?)\s*(?:\(\s*(\w+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = shape.match(text);
    TargetType type;
    if (!match.hasMatch())
        return type;
    type.base = match.captured(1).toLower();
    if (!match.captured(2).isEmpty())
        type.length = match.captured(2).compare(QLatin1String("max"), Qt::CaseInsensitive) == 0
                          ? -1
                          : match.captured(2).toInt();
    type.scale = match.captured(3).toInt();
    return type;
}

// brk_convert(type, value[, style])
void convertFunction(sqlite3_context* context, int count, sqlite3_value** arguments) {
    const QString typeText = textArgument(arguments[0]);
    sqlite3_value* value = arguments[1];
    // A missing or NULL style counts as 0.
    const int style = count > 2 && sqlite3_value_type(arguments[2]) != SQLITE_NULL
                          ? static_cast<int>(sqlite3_value_int(arguments[2]))
                          : 0;
    const TargetType type = targetType(typeText);
    const QString base = type.base;
    const bool toText = base == u"varchar" || base == u"nvarchar" || base == u"char" || base == u"nchar" ||
                        base == u"character" || base == u"text" || base == u"ntext";
    const bool toInteger = base == u"int" || base == u"integer" || base == u"bigint" || base == u"smallint" ||
                           base == u"tinyint" || base == u"bit";
    const bool toNumber = base == u"numeric" || base == u"decimal" || base == u"float" || base == u"real" ||
                          base == u"money" || base == u"smallmoney";
    const bool toDate =
        base == u"datetime" || base == u"date" || base == u"smalldatetime" || base == u"datetime2";
    // The type and style are checked before the value, so a bad type or style fails even for a
    // NULL value.
    if (!toText && !toInteger && !toNumber && !toDate) {
        fail(context, 243,
             QStringLiteral("Type %1 is not a defined system type for CONVERT in the embedded database.")
                 .arg(typeText));
        return;
    }
    if (style != 0 && style != 103 && style != 112 && style != 101 && style != 120 && style != 121) {
        fail(context, 281,
             QStringLiteral("%1 is not a valid style number when converting to %2 in the embedded database.")
                 .arg(style)
                 .arg(typeText));
        return;
    }
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QString text = valueText(value);
    if (toText) {
        QString result = text;
        // A style reformats the value only when it reads as a date, and it is read with the
        // default style rather than the given one. Other text is kept as it is.
        if (style != 0) {
            if (const auto date = parseDate(text)) {
                switch (style) {
                case 103:
                    result = date->toString(QStringLiteral("dd/MM/yyyy"));
                    break;
                case 101:
                    result = date->toString(QStringLiteral("MM/dd/yyyy"));
                    break;
                case 112:
                    result = date->toString(QStringLiteral("yyyyMMdd"));
                    break;
                case 120:
                    result = date->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                case 121:
                    result = date->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                    break;
                default:
                    break;
                }
            }
        }
        // The length cuts the text, and fixed-length types are then padded with spaces: varchar(2)
        // of 'abc' gives 'ab', and char(5) of 'ab' gives 'ab' followed by three spaces.
        if (type.length >= 0) {
            result.truncate(type.length);
            if (base == u"char" || base == u"nchar" || base == u"character")
                result = result.leftJustified(type.length, u' ');
        }
        resultText(context, result);
        return;
    }
    if (toInteger) {
        if (sqlite3_value_type(value) == SQLITE_INTEGER) {
            sqlite3_result_int64(context, sqlite3_value_int64(value));
        } else if (sqlite3_value_type(value) == SQLITE_FLOAT) {
            // Floats are cut toward zero: -2.7 gives -2.
            sqlite3_result_int64(context,
                                 static_cast<sqlite3_int64>(std::trunc(sqlite3_value_double(value))));
        } else if (const auto number = parseInteger(text)) {
            sqlite3_result_int64(context, *number);
        } else if (text.trimmed().isEmpty()) {
            sqlite3_result_int64(context, 0);
        } else {
            fail(context, 245,
                 QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                     .arg(text, base));
        }
        return;
    }
    if (toNumber) {
        std::optional<double> number;
        if (sqlite3_value_type(value) == SQLITE_INTEGER || sqlite3_value_type(value) == SQLITE_FLOAT)
            number = sqlite3_value_double(value);
        else
            number = parseNumber(text);
        if (!number) {
            fail(context, 8114,
                 QStringLiteral("Error converting data type varchar to %1.")
                     .arg(base == u"decimal" ? QStringLiteral("numeric") : base));
            return;
        }
        // Rounding to the scale happens only for numeric or decimal with a length: numeric(10,2)
        // of 3.14159 gives 3.14. Without a length the value is kept whole.
        if ((base == u"numeric" || base == u"decimal") && type.length >= 0) {
            const double factor = std::pow(10.0, type.scale);
            sqlite3_result_double(context, std::round(*number * factor) / factor);
        } else {
            sqlite3_result_double(context, *number);
        }
        return;
    }
    const auto date = parseDate(text, style);
    // Only text reaches a date; a number fails with 241 even when its digits would read as a date.
    if (!date || sqlite3_value_type(value) != SQLITE_TEXT) {
        fail(context, 241,
             QStringLiteral("Conversion failed when converting date and/or time from character "
                            "string."));
        return;
    }
    resultText(context, base == u"date" ? date->toString(QStringLiteral("yyyy-MM-dd")) : storedDate(*date));
}

// brk_add(a, b): SQL Server's "+": texts are joined; a text and a number add as numbers (the text
// converted, error 245 when it is not one); NULL gives NULL.
void addFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (anyNull(2, arguments)) {
        sqlite3_result_null(context);
        return;
    }
    const int left = sqlite3_value_type(arguments[0]);
    const int right = sqlite3_value_type(arguments[1]);
    // Blobs count as text, so two blobs are joined like texts.
    const bool leftText = left == SQLITE_TEXT || left == SQLITE_BLOB;
    const bool rightText = right == SQLITE_TEXT || right == SQLITE_BLOB;
    if (leftText && rightText) {
        resultText(context, textArgument(arguments[0]) + textArgument(arguments[1]));
        return;
    }
    if (leftText || rightText) {
        sqlite3_value* text = leftText ? arguments[0] : arguments[1];
        sqlite3_value* number = leftText ? arguments[1] : arguments[0];
        const QString written = textArgument(text);
        // Only text that is not a number is tried as a date. The number is days, and fractions
        // become milliseconds: 0.5 adds 43200000 ms, which is 12 hours.
        if (!parseNumber(written)) {
            // A date and a number of days, as GETDATE() + 1.
            if (const auto date = parseDate(written)) {
                const double days = sqlite3_value_double(number);
                resultText(context,
                           storedDate(date->addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)))));
                return;
            }
        }
        // An integer operand makes the text be read as an integer, with blank text as 0: '3' + 4
        // gives 7, while '3.5' + 4 fails with 245.
        if (sqlite3_value_type(number) == SQLITE_INTEGER) {
            const auto converted =
                written.trimmed().isEmpty() ? std::optional<qint64>(0) : parseInteger(written);
            if (!converted) {
                fail(context, 245,
                     QStringLiteral(
                         "Conversion failed when converting the varchar value '%1' to data type int.")
                         .arg(written));
                return;
            }
            sqlite3_result_int64(context, *converted + sqlite3_value_int64(number));
            return;
        }
        // A float operand makes the text be read as a number; blank text is not a number here and
        // fails with 8114.
        const auto converted = parseNumber(written);
        if (!converted) {
            fail(context, 8114, QStringLiteral("Error converting data type varchar to numeric."));
            return;
        }
        sqlite3_result_double(context, *converted + sqlite3_value_double(number));
        return;
    }
    // Two integers add as 64-bit integers; any other mix adds as doubles.
    if (left == SQLITE_INTEGER && right == SQLITE_INTEGER) {
        sqlite3_result_int64(context, sqlite3_value_int64(arguments[0]) + sqlite3_value_int64(arguments[1]));
        return;
    }
    sqlite3_result_double(context, sqlite3_value_double(arguments[0]) + sqlite3_value_double(arguments[1]));
}

// A datetime column's numeric affinity turns the text '20260415' into a number before any
// trigger sees it: eight digits that make a date are read as that date.
bool isCompactDate(sqlite3_value* value) {
    // SQLite's text of an integer is its decimal digits, so only an eight-digit integer that
    // parses as a date counts.
    return sqlite3_value_type(value) == SQLITE_INTEGER && textArgument(value).size() == 8 &&
           parseDate(textArgument(value)).has_value();
}

// brk_isdate(x): 1 when a datetime column accepts x (a date text SQL Server reads, or a number).
void isDateFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const int type = sqlite3_value_type(arguments[0]);
    // Anything that is not text, NULL included, is accepted; text must read as a date.
    sqlite3_result_int(context, type != SQLITE_TEXT || parseDate(textArgument(arguments[0])) ? 1 : 0);
}

// brk_date(x): a date text as the file keeps dates ("yyyy-MM-dd HH:mm:ss"); anything else as it is.
void dateFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    // Only text or compact-date integers that parse are rewritten. Numbers, NULL and unreadable
    // text are returned unchanged, so any check after this still sees them.
    if (sqlite3_value_type(arguments[0]) == SQLITE_TEXT || isCompactDate(arguments[0])) {
        if (const auto date = parseDate(textArgument(arguments[0]))) {
            resultText(context, storedDate(*date));
            return;
        }
    }
    sqlite3_result_value(context, arguments[0]);
}

// brk_isnumber(x, integer): 1 when a numeric (integer: 1) column accepts x.
void isNumberFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    // Values that are not text, NULL included, are always accepted, and so is blank text.
    if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT) {
        sqlite3_result_int(context, 1);
        return;
    }
    const QString text = textArgument(arguments[0]);
    const bool integer = sqlite3_value_int(arguments[1]) != 0;
    const bool ok = text.trimmed().isEmpty() ||
                    (integer ? parseInteger(text).has_value() : parseNumber(text).has_value());
    sqlite3_result_int(context, ok ? 1 : 0);
}

void define(sqlite3* db, const char* name, int arguments,
            void (*function)(sqlite3_context*, int, sqlite3_value**), bool deterministic = true) {
    // Every call here registers its function as deterministic, which lets SQLite use it in indexes
    // and treat repeated calls with the same arguments as one. Each name and argument count is its
    // own registration.
    sqlite3_create_function(db, name, arguments, SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0),
                            nullptr, function, nullptr, nullptr);
}

} // namespace

QString nativeErrorMessage(long native, const QString& text) {
    // (245, "x") gives "brelkato:245:x", the shape the error mapping reads back into native 245
    // and its text.
    return QStringLiteral("brelkato:%1:%2").arg(native).arg(text);
}

void registerSqlServerFunctions(sqlite3* db) {
    // Registering "like" with two and three arguments replaces SQLite's own LIKE operator and its
    // ESCAPE form, which call like(pattern, text[, escape]).
    registerTextCollation(db);
    define(db, "like", 2, likeFunction);
    define(db, "like", 3, likeFunction);
    define(db, "LEN", 1, lenFunction);
    define(db, "CHARINDEX", 2, charindexFunction);
    define(db, "CHARINDEX", 3, charindexFunction);
    define(db, "brk_convert", 2, convertFunction);
    define(db, "brk_convert", 3, convertFunction);
    define(db, "brk_add", 2, addFunction);
    define(db, "brk_isdate", 1, isDateFunction);
    define(db, "brk_date", 1, dateFunction);
    define(db, "brk_isnumber", 2, isNumberFunction);
}

} // namespace ado::sqlite
