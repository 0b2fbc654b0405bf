/*
 * Tests three helpers from services/servicios: ExisteArchivo, the date and time patterns with
 * FormatearFecha, and TextoABooleano. The tests are independent, and only the first one touches
 * disk, through a temporary folder.
 */
#include "services/servicios.h"

#include "support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace services;

// A name with spaces is found whether it is wrapped in double quotes or written in another letter
// case. A folder, a missing name and an empty path all give false.
TEST(Servicios, ExisteArchivoFindsFilesOnly) {
    testing_support::TempFolder carpeta;
    const QString ruta = carpeta.file(QStringLiteral("Con Blancos.txt"));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    ASSERT_TRUE(QDir().mkpath(carpeta.file(QStringLiteral("sub"))));
    EXPECT_TRUE(ExisteArchivo(ruta));
    EXPECT_TRUE(ExisteArchivo(u'"' + ruta + u'"')) << "double quotes are ignored";
    EXPECT_TRUE(ExisteArchivo(carpeta.file(QStringLiteral("CON BLANCOS.TXT"))))
        << "letter case of names ignored";
    EXPECT_FALSE(ExisteArchivo(carpeta.file(QStringLiteral("sub")))) << "a folder";
    EXPECT_FALSE(ExisteArchivo(carpeta.file(QStringLiteral("no.txt"))));
    EXPECT_FALSE(ExisteArchivo(QString()));
}

// In these patterns "mm" is the month in the date part and the minutes after "hh:", and "nn" is
// also minutes. For 2026-03-04 07:08:09 the date-time pattern gives "04/03/26 07:08", and seconds
// appear only when the pattern has "ss".
TEST(Servicios, TheLogPatternsWriteDayMonthTwoDigitYearAndTheClock) {
    EXPECT_EQ(FormatoFechaHora(), QStringLiteral("dd/mm/yy hh:mm"));
    EXPECT_EQ(FormatoFecha(), QStringLiteral("dd/mm/yy"));
    EXPECT_EQ(FormatoHora(), QStringLiteral("hh:mm"));
    const QDateTime momento(QDate(2026, 3, 4), QTime(7, 8, 9));
    const struct {
        QString patron;
        QString texto;
    } casos[] = {
        {FormatoFechaHora(), QStringLiteral("04/03/26 07:08")},
        {FormatoFecha(), QStringLiteral("04/03/26")},
        {FormatoHora(), QStringLiteral("07:08")},
        {QStringLiteral("dd/mm/yyyy hh:mm:ss"), QStringLiteral("04/03/2026 07:08:09")},
        {QStringLiteral("hh:nn"), QStringLiteral("07:08")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatearFecha(momento, c.patron), c.texto) << c.patron.toStdString();
    EXPECT_EQ(FormatearFecha(QDateTime(QDate(2026, 12, 31), QTime(23, 59)), FormatoFechaHora()),
              QStringLiteral("31/12/26 23:59"));
}

// Only the listed no words are false: "n", "No", "falso", "False" and "0". Text is not trimmed, so
// " no" is true. A non-empty text is left unchanged.
TEST(Servicios, TextoABooleanoIsFalseOnlyForTheNoWords) {
    const struct {
        QString texto;
        bool valor;
    } casos[] = {{QStringLiteral("si"), true},     {QStringLiteral("x"), true},
                 {QStringLiteral("1"), true},      {QStringLiteral("-1"), true},
                 {QStringLiteral("n"), false},     {QStringLiteral("No"), false},
                 {QStringLiteral("falso"), false}, {QStringLiteral("False"), false},
                 {QStringLiteral("0"), false},     {QStringLiteral(" no"), true}};
    for (const auto& c : casos) {
        QString texto = c.texto;
        EXPECT_EQ(TextoABooleano(texto, platform::Value::fromBoolean(true)), c.valor)
            << c.texto.toStdString();
        EXPECT_EQ(texto, c.texto);
    }
    QString vacio;
    // An empty text counts as false and is written back as "0".
    EXPECT_FALSE(TextoABooleano(vacio, platform::Value::fromBoolean(true)));
    EXPECT_EQ(vacio, QStringLiteral("0")) << "an empty text becomes 0";
}
