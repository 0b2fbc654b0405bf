/*
 * Checks the Value variant: its kinds, its null and empty states, and conversions to and from
 * regional text. It also covers currency kept to four decimals, dates and booleans. Failed
 * conversions raise RuntimeError, and errorNumberOf turns that into its number, or 0 when nothing
 * is raised.
 */
#include "platform/runtime_error.h"
#include "platform/value.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
long errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& error) {
        return error.Number;
    }
    return 0;
}
} // namespace

TEST(Value, KindsAndNullness) {
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_EQ(Value(u"x").kind(), Value::Kind::Text);
    EXPECT_EQ(Value::fromInteger(3).kind(), Value::Kind::Integer);
    EXPECT_EQ(Value::fromCurrency(Currency::fromDouble(1.5)).kind(), Value::Kind::Currency);
    EXPECT_EQ(Value(), Value());
    // An empty text is a Text value, not the empty Value.
    EXPECT_FALSE(Value(u"") == Value());
}

TEST(Value, NumbersBecomeRegionalText) {
    // The test program pins Spanish (Argentina): "," is the decimal separator.
    EXPECT_EQ(Value::fromDouble(1.5).toText(), QStringLiteral("1,5"));
    EXPECT_EQ(Value::fromCurrency(Currency::fromDouble(1234.5678)).toText(), QStringLiteral("1234,5678"));
    EXPECT_EQ(Value::fromLong(-42).toText(), QStringLiteral("-42"));
    // The binary tail of 0.1 + 0.2 does not show in the text.
    EXPECT_EQ(Value::fromDouble(0.1 + 0.2).toText(), QStringLiteral("0,3"));
    EXPECT_EQ(Value::fromBoolean(true).toText(), QStringLiteral("True"));
    EXPECT_EQ(Value().toText(), QString());
}

TEST(Value, TextBecomesNumberInRegionalFormat) {
    EXPECT_DOUBLE_EQ(Value(u"1,5").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Value(u" 12 ").toDouble(), 12.0);
    EXPECT_EQ(Value(u"2,5").toInteger(), 2);
    // Conversions round halves to even: "2,5" gives 2 and "3,5" gives 4.
    EXPECT_EQ(Value(u"3,5").toLong(), 4);
    EXPECT_TRUE(Value(u"1,25").isNumeric());
    EXPECT_FALSE(Value(u"abc").isNumeric());
    EXPECT_EQ(errorNumberOf([] { (void)Value(u"abc").toDouble(); }), errors::TypeMismatch);
    // 40000 is beyond the 16-bit range of toInteger.
    EXPECT_EQ(errorNumberOf([] { (void)Value(u"40000").toInteger(); }), errors::Overflow);
    EXPECT_EQ(errorNumberOf([] { (void)Value::null().toText(); }), errors::InvalidUseOfNull);
}

TEST(Value, CurrencyKeepsFourDecimalsRoundingHalvesToEven) {
    // Currency is kept as a count of ten-thousandths, with halves rounded to even. So 0.5 rounds
    // down to 0, 1.5 rounds up to 2, and "10,12345" gives 101234.5, which rounds to 101234.
    EXPECT_EQ(Currency::fromDouble(0.00005).tenThousandths, 0);
    EXPECT_EQ(Currency::fromDouble(0.00015).tenThousandths, 2);
    EXPECT_EQ(Value(u"10,12345").toCurrency().tenThousandths, 101234);
    EXPECT_EQ(errorNumberOf([] { (void)Currency::fromDouble(1e300); }), errors::Overflow);
}

TEST(Value, DatesConvertBothWays) {
    const QDateTime date(QDate(2026, 3, 4), QTime(0, 0));
    // A midnight time is left out of the text, and dates print and parse day first.
    EXPECT_EQ(Value::fromDate(date).toText(), QStringLiteral("04/03/2026"));
    EXPECT_EQ(Value::fromDate(QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9))).toText(),
              QStringLiteral("04/03/2026 13:05:09"));
    EXPECT_EQ(Value(u"4/3/2026").toDate(), date);
    // 1900-01-01 is day 2 of this count, and noon adds half a day.
    EXPECT_DOUBLE_EQ(Value::fromDate(QDateTime(QDate(1900, 1, 1), QTime(12, 0))).toDouble(), 2.5);
    EXPECT_EQ(errorNumberOf([] { (void)Value(u"no date").toDate(); }), errors::TypeMismatch);
}

TEST(Value, BooleansFollowThePlatform) {
    EXPECT_TRUE(Value::fromInteger(-1).toBoolean());
    EXPECT_FALSE(Value(u"0").toBoolean());
    EXPECT_TRUE(Value(u"True").toBoolean());
    // True converts to -1, and -1 reads back as true.
    EXPECT_DOUBLE_EQ(Value::fromBoolean(true).toDouble(), -1.0);
}
