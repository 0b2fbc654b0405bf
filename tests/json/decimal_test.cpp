/*
 * Checks Decimal::parse, which reads text with an optional sign, point and exponent into a
 * decimal. The result keeps at most 28 decimals, and its whole digits must fit in 96 bits. Extra
 * digits are rounded half to even. Text that is no number throws a RuntimeError with TypeMismatch,
 * and a value beyond the range throws one with Overflow. toString gives the shortest plain form
 * with a point, while toRegionalString uses the workstation's decimal separator.
 */
#include "json/decimal.h"

#include "platform/runtime_error.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using json::Decimal;

namespace {

// Returns the RuntimeError number parse throws, or 0 when parsing succeeds. A text that parses is
// then reported as 0 against its expected error.
long parseError(const QString& text) {
    try {
        (void)Decimal::parse(text);
    } catch (const platform::RuntimeError& error) {
        return error.Number;
    }
    return 0;
}

} // namespace

TEST(Decimal, ReadsNumbersWithPointAndExponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "1"},
        {"-1.5", "-1.5"},
        {"+7", "7"},
        {"1.50", "1.5"},
        {"0.001", "0.001"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-0", "0"},
        {"000123", "123"},
        {"1e3", "1000"},
        {"1E+2", "100"},
        {"25e-1", "2.5"},
        {"-12.5e-3", "-0.0125"},
        {"0e999999", "0"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"-79228162514264337593543950335", "-79228162514264337593543950335"},
        {"0.1234567890123456789012345678", "0.1234567890123456789012345678"},
        {"7922816251426433759354395033.5", "7922816251426433759354395033.5"},
        // More than 28 decimals, or more digits than 96 bits hold: rounded, halves to even.
        {"0.00000000000000000000000000005", "0"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"0.000000000000000000000000000051", "0.0000000000000000000000000001"},
        {"79228162514264337593543950335.4", "79228162514264337593543950335"},
        {"1.00000000000000000000000000000000000000000001", "1"},
        {"1e-40", "0"},
        {"123456789012345678901234567890123456789e-20", "1234567890123456789.0123456789"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Decimal::parse(QString::fromLatin1(text)).toString(), QString::fromLatin1(expected))
            << text;
}

TEST(Decimal, TextThatIsNoNumberOrBeyondTheRange) {
    const std::pair<const char*, long> cases[] = {
        {"", platform::errors::TypeMismatch},
        {"-", platform::errors::TypeMismatch},
        {"+", platform::errors::TypeMismatch},
        {".", platform::errors::TypeMismatch},
        {"1.2.3", platform::errors::TypeMismatch},
        {"1e", platform::errors::TypeMismatch},
        {"1e+", platform::errors::TypeMismatch},
        {"e5", platform::errors::TypeMismatch},
        {"1e5.5", platform::errors::TypeMismatch},
        {"1-2", platform::errors::TypeMismatch},
        {"--1", platform::errors::TypeMismatch},
        {"79228162514264337593543950336", platform::errors::Overflow},
        {"79228162514264337593543950335.5", platform::errors::Overflow},
        {"1e29", platform::errors::Overflow},
        {"-1e999999999999", platform::errors::Overflow},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(parseError(QString::fromLatin1(text)), number) << text;
}

TEST(Decimal, RegionalTextUsesTheWorkstationsSeparator) {
    // The test program pins Spanish (Argentina): "," separates the decimals.
    EXPECT_EQ(Decimal::parse(u"-1.5").toRegionalString(), QStringLiteral("-1,5"));
    // The regional form adds no thousands grouping, and a whole number shows no separator.
    EXPECT_EQ(Decimal::parse(u"1234567.25").toRegionalString(), QStringLiteral("1234567,25"));
    EXPECT_EQ(Decimal::parse(u"3").toRegionalString(), QStringLiteral("3"));
}
