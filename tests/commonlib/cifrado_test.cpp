#include "commonlib/utilidades.h"

#include <gtest/gtest.h>

using commonlib::Utilidades;

TEST(Cifrado, DecipheringUndoesEncipheringAndResultIsSafeForFiles) {
    const Utilidades util;
    const QString textos[] = {
        QString(),
        QStringLiteral("DEMO"),
        QStringLiteral("clave, con \"comillas\" y 'apóstrofos'"),
        QStringLiteral("Ñandú áéíóú €"),
        QStringLiteral("línea uno\r\nlínea dos\n"),
        QStringLiteral("  blancos  "),
        QStringLiteral("~0041~ falso escape"),
        QStringLiteral("😀 fuera del plano básico"),
        QString(QChar(0)) + QStringLiteral("x"),
    };
    for (const QString& texto : textos) {
        const QString cifrado = util.Encriptar(texto);
        EXPECT_EQ(util.Desencriptar(cifrado), texto) << texto.toStdString();
        for (const QChar c : cifrado) {
            EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << "character " << int(c.unicode());
            EXPECT_FALSE(QStringLiteral(",\"';").contains(c)) << cifrado.toStdString();
        }
        if (!texto.isEmpty()) {
            EXPECT_NE(cifrado, texto);
        }
    }
}

TEST(Cifrado, SameLettersAtOtherPositionsDiffer) {
    const Utilidades util;
    const QString cifrado = util.Encriptar(QStringLiteral("AAAA"));
    EXPECT_NE(cifrado.at(0), cifrado.at(1));
}

TEST(Cifrado, ForeignTextDeciphersWithoutFailing) {
    const Utilidades util;
    // A text no enciphering produced (a plain password typed into the table by hand).
    EXPECT_EQ(util.Desencriptar(QStringLiteral("a b~Z")).size(), 5);
    EXPECT_EQ(util.Desencriptar(QStringLiteral("~12")).size(), 3);
}

// Passwords already stored in TA_USUARIOS and BASES.TXT were enciphered with this exact rule: a
// changed shift or mask would leave every one of them unreadable. The enciphered texts below were
// worked out from the rule by hand (position i: alphabet character moved 7 * i + 11 places in the
// 65-character alphabet; any other character written "~" + hex of its code XOR 0x5A3C + 131 * i).
TEST(Cifrado, KnownAnswersBothWays) {
    const struct {
        const char16_t* claro;
        const char16_t* cifrado;
    } casos[] = {
        {u"DEMO", u"OWlu"},
        {u"admin", u"lv8BN"},
        {u"AAAA", u"LSZg"},
        {u"Clave_2025.x", u"N0zOEity4EFH"},
        {u"Ñandú", u"~5AEDs96~5CB2"},
        {u"dos palabras", u"o3E~5BE5PHZVd-qC"},
        {u"  inicio y fin  ", u"~5A1C~5A9F4GIJWj~5E744~5F7A.9L~6146~61C9"},
        {u"a,b'c\"d;", u"l~5A93-~5BE2C~5CE9R~5DEA"},
        {u"Año-ñ €", u"L~5A4EAT~5CB9~5CEB~7DE2"},
        // The longest password the user table holds enciphered (255 characters): the shift wraps
        // around the alphabet several times.
        {u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_.0123456789ABCDEFGHIJ"
         u"KLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"
         u"efghijklmnopqrstuvwxyz-_.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx",
         u"BJRZhpx2AIQYgow19HPXfnv08GOWemu.7FNVdlt_6EMUcks-5DLTbjrz4CKSaiqy3BJRZhpx2AIQYgow19HPX"
         u"fnv08GOWemu.7FNVdlt_6EMUcks-5DLTbjrz4CKSaiqy3BJRZhpx2AIQYgow19HPXfnv08GOWemu.7FNVdlt_"
         u"6EMUcks-5DLTbjrz4CKSaiqy3BJRZhpx2AIQYgow19HPXfnv08GOWemu.7FNVdlt_6EMUcks-5DLTbjrz4CKS"},
    };
    const Utilidades util;
    for (const auto& c : casos) {
        const QString claro = QString::fromUtf16(c.claro);
        const QString cifrado = QString::fromUtf16(c.cifrado);
        EXPECT_EQ(util.Encriptar(claro), cifrado) << claro.toStdString();
        EXPECT_EQ(util.Desencriptar(cifrado), claro) << cifrado.toStdString();
    }
}
