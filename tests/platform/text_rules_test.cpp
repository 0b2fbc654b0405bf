/*
 * Checks text helpers that follow the platform's rules: blank trimming, case-blind comparison and
 * search, leading-number parsing, and integer conversion with half-to-even rounding and overflow
 * errors.
 */
#include "platform/runtime_error.h"
#include "platform/text_rules.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextRules, TrimBlanksRemovesOnlySpaces) {
    EXPECT_EQ(trimBlanks(QStringLiteral("  ab c  ")), QStringLiteral("ab c"));
    const QString kept = QStringLiteral("\tab\r\n") + QChar(0);
    // Only spaces are removed; tab, CR, LF and the NUL character are kept.
    EXPECT_EQ(trimBlanks(QStringLiteral(" ") + kept + QStringLiteral(" ")), kept);
    EXPECT_EQ(trimBlanks(QStringLiteral("    ")), QString());
}

TEST(TextRules, CaseBlindComparisonCoversAccentedLetters) {
    EXPECT_TRUE(equalsNoCase(QStringLiteral("ÑANDÚ"), QStringLiteral("ñandú")));
    EXPECT_FALSE(equalsNoCase(QStringLiteral("nandu"), QStringLiteral("ñandú")));
    EXPECT_TRUE(
        containsNoCase(QStringLiteral("select * from V_MA_Articulos"), QStringLiteral("v_ma_articulos")));
    // Positions count from 1. Starting at 3 skips the match at 2 and finds @SERVER at 12, and no
    // match gives 0.
    EXPECT_EQ(positionNoCase(QStringLiteral("x@server=a;@SERVER=b"), QStringLiteral("@server"), 3), 12);
    EXPECT_EQ(positionNoCase(QStringLiteral("abc"), QStringLiteral("z")), 0);
}

TEST(TextRules, LeadingNumberStopsAtFirstOtherCharacter) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"4", 4}, {" 2.5abc", 2.5}, {"-3.25.1", -3.25}, {"+7x", 7}, {"abc", 0},
                 {"", 0},  {"1,5", 1},       {"  .5", 0.5},      {"-", 0},   {"12 34", 12}};
    // Parsing skips leading spaces, takes a sign, digits and one point, and stops at anything
    // else, a comma included. Text with no digits gives 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(TextRules, IntegersRoundHalvesToEvenAndOverflow) {
    EXPECT_EQ(toInteger16(2.5), 2);
    EXPECT_EQ(toInteger16(3.5), 4);
    EXPECT_EQ(toInteger16(-2.5), -2);
    EXPECT_EQ(toInteger16(32767.4), 32767);
    EXPECT_EQ(toInteger32(2147483647.0), 2147483647);
    try {
        // 32767.5 rounds to 32768, one past the 16-bit limit, so it overflows, while 32767.4 does
        // not.
        toInteger16(32767.5);
        FAIL() << "no overflow raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Number, errors::Overflow);
    }
    EXPECT_THROW(toInteger32(3e9), RuntimeError);
}
