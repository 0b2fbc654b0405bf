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
