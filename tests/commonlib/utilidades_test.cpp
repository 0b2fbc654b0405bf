/*
 * Tests the text and number helpers of Utilidades through one shared const instance. ExtraerParte
 * is checked on the text after a key's separator, on a numbered field of a delimited list, and on
 * fixed-width fields padded with NUL characters. TextoANumero is checked on comma or point
 * decimals with grouping, on exact rounding to four decimals across the whole range of a 64-bit
 * count of ten-thousandths, and on raising Overflow beyond that range. Smaller checks cover
 * padding, integer reading, word counting, truncation, replacement, null values and folder paths.
 */
#include "commonlib/utilidades.h"

#include <gtest/gtest.h>

using commonlib::Utilidades;
using platform::Value;

namespace {
const Utilidades util;
// Pads text with NUL characters up to the width, as a fixed-size buffer holds it; the width must
// be at least the text's size.
QString nulFilled(const QString& text, int width) {
    return text + QString(width - text.size(), QChar(0));
}
} // namespace

TEST(ExtraerParte, GivesTheValueOfKeyAndTheTextOfFixedFields) {
    struct Case {
        QString texto, separador;
        std::optional<QString> terminador;
        std::optional<int> parte;
        QString esperado;
    };
    // NUL is used as the separator and the character with code 255 as the terminator in the
    // fixed-field cases below.
    const QString nul(QChar(0)), c255(QChar(255));
    // "=X" and " = X" give what follows the first separator, blanks kept, and "=a=b" stops at the
    // next separator. NUL-padded buffers give the text up to the first NUL, text ending in blanks
    // keeps them, and an all-NUL buffer gives empty text. A part number counts from 1: part 2 of
    // "a|b|c" is "b" and part 4 is empty.
    const Case cases[] = {
        {QStringLiteral("=X"), QStringLiteral("="), {}, {}, QStringLiteral("X")},
        {QStringLiteral(" = X"), QStringLiteral("="), {}, {}, QStringLiteral(" X")},
        {QStringLiteral("=a=b"), QStringLiteral("="), {}, {}, QStringLiteral("a")},
        {QStringLiteral("ADM,VEN,CAJ"), QStringLiteral(","), {}, {}, QStringLiteral("ADM")},
        {nulFilled(QStringLiteral("MA_CLIENTES"), 100), nul, c255, {}, QStringLiteral("MA_CLIENTES")},
        {QStringLiteral("MA_CLIENTES") + nul + QStringLiteral("basura vieja") + nul,
         nul,
         c255,
         {},
         QStringLiteral("MA_CLIENTES")},
        {QStringLiteral("BRELKATO") + QString(92, u' '),
         nul,
         c255,
         {},
         QStringLiteral("BRELKATO") + QString(92, u' ')},
        {QStringLiteral("AB") + c255 + QStringLiteral("CD"), nul, c255, {}, QStringLiteral("AB")},
        {QString(100, QChar(0)), nul, c255, {}, QString()},
        {QStringLiteral("a|b|c"), QStringLiteral("|"), {}, 2, QStringLiteral("b")},
        {QStringLiteral("a|b|c"), QStringLiteral("|"), {}, 4, QString()},
        {QString(), QStringLiteral("="), {}, {}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(util.ExtraerParte(c.texto, c.separador, c.terminador, c.parte), c.esperado)
            << c.texto.left(20).toStdString();
}

TEST(AjustarDerecha, PadsWithBlanksOnTheLeft) {
    // Pads on the left to the width. Text that is already as wide or wider comes back whole and is
    // never cut.
    EXPECT_EQ(util.AjustarDerecha(QStringLiteral("5"), 4), QStringLiteral("   5"));
    EXPECT_EQ(util.AjustarDerecha(QStringLiteral("1234"), 4), QStringLiteral("1234"));
    EXPECT_EQ(util.AjustarDerecha(QStringLiteral("12345"), 4), QStringLiteral("12345"));
    EXPECT_EQ(util.AjustarDerecha(QString(), 3), QStringLiteral("   "));
    EXPECT_EQ(util.AjustarDerecha(QStringLiteral("ART-1"), 25).size(), 25);
    // Without a width, only the trailing blanks are dropped: "  12  " becomes "  12".
    EXPECT_EQ(util.AjustarDerecha(QStringLiteral("  12  ")), QStringLiteral("  12"));
}

TEST(TextoANumero, ReadsNumericTextAndGivesZeroForBlank) {
    // Blank or non-numeric text gives 0, and reading stops at the first character that cannot
    // continue the number, so "2400|1200|" gives 2400. "1.234,56", "1,234.56" and "1.234.567" all
    // read their grouping correctly. "0,00015" gives 0.0002 because the value is kept to four
    // decimals.
    struct Case {
        const char* texto;
        double esperado;
    } cases[] = {{"", 0},
                 {"   ", 0},
                 {"abc", 0},
                 {"1433", 1433},
                 {" 12,5 ", 12.5},
                 {"12.5", 12.5},
                 {"1.234,56", 1234.56},
                 {"1,234.56", 1234.56},
                 {"1.234.567", 1234567},
                 {"-3,25", -3.25},
                 {"0,00015", 0.0002},
                 {"2400|1200|", 2400},
                 {"7abc", 7},
                 {",5", 0.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(util.TextoANumero(QString::fromUtf8(c.texto)).toDouble(), c.esperado) << c.texto;
}

TEST(TextoANumero, IsExactOverTheWholeCurrencyRange) {
    // Ten-thousandths, written out: a conversion through a binary fraction loses the last digits
    // of these amounts.
    struct Case {
        const char* texto;
        // The expected value is the result's tenThousandths field, which is the amount times
        // 10,000 as an exact integer; for example, "123456789012,3456" gives 1234567890123456.
        std::int64_t diezMilesimos;
    } cases[] = {
        {"999999999999.9999", 9999999999999999},
        {"123456789012,3456", 1234567890123456},
        {"100000000000.0001", 1000000000000001},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"922337203685477,58074", INT64_MAX} /* the fifth decimal rounds down */,
        {"922.337.203.685.477,5807", INT64_MAX},
        {"0.00005", 0} /* a half rounds to the even neighbour */,
        {"0.00015", 2},
        {"0.000150001", 2},
        {"0.000050001", 1},
        {"-0.00025", -2},
        {"-0.00035", -4},
        {"000000000000000000000001.5", 15000},
        {"7.12345678901234567890", 71235},
    };
    // At the fifth decimal an exact half rounds to the even neighbour, so 0.00005 gives 0, 0.00015
    // gives 2, -0.00025 gives -2 and -0.00035 gives -4. Any digit past the half rounds away from
    // zero, so 0.000050001 gives 1.
    for (const auto& c : cases)
        EXPECT_EQ(util.TextoANumero(QString::fromUtf8(c.texto)).tenThousandths, c.diezMilesimos) << c.texto;

    // One ten-thousandth beyond either end, or a text that rounds beyond it, is an overflow.
    for (const char* fuera : {"922337203685477.5808", "-922337203685477.5809", "922337203685477.58075",
                              "99999999999999999999", "1000000000000000"}) {
        // Each of these texts must throw RuntimeError carrying the Overflow number; returning
        // normally fails the test.
        try {
            util.TextoANumero(QString::fromUtf8(fuera));
            ADD_FAILURE() << fuera << " was accepted";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.Number, platform::errors::Overflow) << fuera;
        }
    }
}

TEST(TextoAEntero, ReadsDecimalDigits) {
    EXPECT_EQ(util.TextoAEntero(QStringLiteral("3")), 3);
    // Leading blanks are skipped and reading stops at the first non-digit. A lone sign gives 0,
    // and an eleven-digit value throws.
    EXPECT_EQ(util.TextoAEntero(QStringLiteral(" -12x")), -12);
    EXPECT_EQ(util.TextoAEntero(QStringLiteral("abc")), 0);
    EXPECT_EQ(util.TextoAEntero(QStringLiteral("-")), 0);
    EXPECT_THROW(util.TextoAEntero(QStringLiteral("99999999999")), platform::RuntimeError);
}

TEST(Utilidades, WordsLimitsAndReplacements) {
    EXPECT_EQ(util.ContarPalabras(QStringLiteral("LEN")), 1);
    EXPECT_EQ(util.ContarPalabras(QStringLiteral("  ")), 0);
    // A run of blanks or line breaks counts as one separator, giving three words here.
    EXPECT_EQ(util.ContarPalabras(QStringLiteral(" LEN (codigo)\r\nx")), 3);
    EXPECT_EQ(util.LimitarTexto(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(util.LimitarTexto(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    // A negative limit gives empty text.
    EXPECT_EQ(util.LimitarTexto(QStringLiteral("ab"), -1), QString());
    EXPECT_EQ(util.Reemplazar(QStringLiteral("|A|B|"), QStringLiteral("|"), QStringLiteral(",")),
              QStringLiteral(",A,B,"));
    // Reemplazar matches case exactly, so only the lower-case a changes. ReemplazarTexto ignores
    // case, so the lower-case table name is found and replaced.
    EXPECT_EQ(util.Reemplazar(QStringLiteral("aA"), QStringLiteral("a"), QStringLiteral("x")),
              QStringLiteral("xA"));
    EXPECT_EQ(util.ReemplazarTexto(QStringLiteral("select * from v_ma_articulos"),
                                   QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS")),
              QStringLiteral("select * from VT_MA_ARTICULOS"));
    // An empty search text leaves the input unchanged.
    EXPECT_EQ(util.Reemplazar(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

TEST(Utilidades, ValorNoNuloAndFolders) {
    // A null value becomes empty text, and other values pass through as they are.
    EXPECT_EQ(util.ValorNoNulo(Value::null()), Value(QString()));
    EXPECT_EQ(util.ValorNoNulo(Value::fromLong(7)), Value::fromLong(7));
    EXPECT_EQ(util.CarpetaConBarra(QStringLiteral("/opt/app")), QStringLiteral("/opt/app/"));
    EXPECT_EQ(util.CarpetaConBarra(QStringLiteral("/opt/app/")), QStringLiteral("/opt/app/"));
    // An empty folder stays empty and does not become a lone slash.
    EXPECT_EQ(util.CarpetaConBarra(QString()), QString());
}
