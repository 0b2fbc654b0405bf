/*
 * Checks the file helpers against real files in a per-test temporary folder. It covers
 * Windows-1252 text with CR LF line ends, names matched regardless of letter case, a missing-file
 * error, fixed-length records and the quoted comma form. bytesOf reads the raw bytes, so
 * assertions see what reached the disk rather than what the readers decode.
 */
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::TempFolder;

namespace {
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}
} // namespace

TEST(Files, Windows1252RoundTripOfAccentedText) {
    const QString text = QStringLiteral("Camión ñandú € ÁÉÍÓÚ ü");
    const QByteArray bytes = encodeWindows1252(text);
    // Equal sizes mean one byte per character. Index 4 is the ó of Camión, and index 13 is the €
    // after the first two words and their spaces.
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(4)), 0xF3);  // ó
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(13)), 0x80); // €
    EXPECT_EQ(decodeWindows1252(bytes), text);
    // Ω has no Windows-1252 byte, so it is written as a question mark.
    EXPECT_EQ(encodeWindows1252(QStringLiteral("Ω")), QByteArray("?"));
}

TEST(Files, TextLinesAreWrittenInWindows1252WithCrLf) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("BASES.TXT"));
    writeTextLines(path, {QStringLiteral("AÑO"), QStringLiteral("b")});
    appendTextLine(path, QStringLiteral("c"));
    // Ñ is the single byte D1, and every line ends in CR LF, including the appended last one.
    EXPECT_EQ(bytesOf(path), QByteArray("A\xD1O\r\nb\r\nc\r\n"));
    EXPECT_EQ(readTextLines(path),
              (QStringList{QStringLiteral("AÑO"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(Files, NamesResolveWithoutRegardToLetterCase) {
    TempFolder folder;
    writeTextLines(folder.file(QStringLiteral("CONSULTAS.DVN")), {QStringLiteral("x")});
    const QString lower = folder.file(QStringLiteral("consultas.dvn"));
    EXPECT_EQ(resolveCaseBlind(lower), folder.file(QStringLiteral("CONSULTAS.DVN")));
    EXPECT_TRUE(fileExists(lower));
    appendTextLine(lower, QStringLiteral("y"));
    EXPECT_FALSE(QFile::exists(lower)) << "a second file was created beside the first";
    EXPECT_EQ(readTextLines(folder.file(QStringLiteral("Consultas.Dvn"))).size(), 2);
    const QString fresh = folder.file(QStringLiteral("Nuevo.txt"));
    // A name with no match on disk comes back unchanged, so new files keep the caller's spelling.
    EXPECT_EQ(resolveCaseBlind(fresh), fresh);
}

TEST(Files, MissingFileRaisesFileNotFound) {
    TempFolder folder;
    try {
        readAllText(folder.file(QStringLiteral("no-such.txt")));
        FAIL() << "nothing raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.Number, errors::FileNotFound);
    }
}

TEST(Files, RecordFileReadsAndWritesFixedRecords) {
    TempFolder folder;
    RecordFile file(folder.file(QStringLiteral("r.dat")), 6);
    EXPECT_EQ(file.recordCount(), 0);
    file.append("ABC");
    // Records are numbered from 1 and hold 6 bytes each. The short append is zero-padded, writing
    // record 3 past the end zero-fills record 2, and the 9-byte text is cut to 6.
    file.write(3, "XYZXYZXYZ");
    EXPECT_EQ(file.recordCount(), 3);
    EXPECT_EQ(*file.read(1), QByteArray("ABC\0\0\0", 6));
    EXPECT_EQ(*file.read(2), QByteArray(6, '\0'));
    EXPECT_EQ(*file.read(3), QByteArray("XYZXYZ"));
    EXPECT_EQ(file.read(4), std::nullopt);
    QFile raw(file.path());
    ASSERT_TRUE(raw.open(QIODevice::Append));
    raw.write("ab");
    raw.close();
    // The two stray bytes make the file 20 bytes long. Only whole records are counted (20 / 6 =
    // 3), yet read(4) still returns the short tail.
    EXPECT_EQ(file.recordCount(), 3);
    EXPECT_EQ(*file.read(4), QByteArray("ab"));
}

TEST(Files, QuotedCommaForm) {
    EXPECT_EQ(joinQuotedFields({QStringLiteral("BRELKATO"), QStringLiteral("1200|800|")}),
              QStringLiteral("\"BRELKATO\",\"1200|800|\""));
    struct Case {
        QString line;
        QStringList fields;
    } cases[] = {
        {QStringLiteral("\"BRELKATO\",\"1200|800|\""),
         {QStringLiteral("BRELKATO"), QStringLiteral("1200|800|")}},
        {QStringLiteral(" A / B , base ,usr,k3y,srv:1433"),
         {QStringLiteral("A / B"), QStringLiteral("base"), QStringLiteral("usr"), QStringLiteral("k3y"),
          QStringLiteral("srv:1433")}},
        {QStringLiteral("\"a,b\" , c"), {QStringLiteral("a,b"), QStringLiteral("c")}},
        {QStringLiteral(""), {QString()}},
        {QStringLiteral("a,,"), {QStringLiteral("a"), QString(), QString()}},
    };
    // The cases show the split rules: quotes are dropped, unquoted fields lose only their outer
    // spaces, and a quoted comma stays inside its field. An empty line gives one empty field, and
    // each trailing comma adds one more.
    for (const auto& c : cases)
        EXPECT_EQ(splitCommaFields(c.line), c.fields) << c.line.toStdString();
}
