#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Files shared with the suite's other programs: text in Windows-1252 with lines ended by carriage
// return and line feed, names found without regard to letter case, fixed-length record files and
// the quoted-comma line form of the column-width and connection files. Failures raise the
// run-time error (53 file not found, 75 path/file access error) for the caller to treat.

QString decodeWindows1252(const QByteArray& bytes);
// Characters Windows-1252 cannot hold become "?".
QByteArray encodeWindows1252(const QString& text);
// The characters of the text that Windows-1252 cannot hold (each once, in the order met): what
// encodeWindows1252 would write as "?".
QString outsideWindows1252(const QString& text);

// The path of an existing entry whose name equals the last part of path without regard to letter
// case, in the same folder; the path unchanged when there is none (so a new file gets the name
// as given). Resolve before creating a file so "consultas.dvn" and "CONSULTAS.DVN" stay one file.
QString resolveCaseBlind(const QString& path);

bool fileExists(const QString& path);

// The whole file, decoded from Windows-1252.
QString readAllText(const QString& path);
// The file's lines without their line ends (CRLF or a lone LF); no final empty line.
QStringList readTextLines(const QString& path);
// Replaces the file with these lines, each ended by CRLF.
void writeTextLines(const QString& path, const QStringList& lines);
// Appends text exactly as given (no line end added), creating the file when missing.
void appendText(const QString& path, const QString& text);
// Appends one line ended by CRLF.
void appendTextLine(const QString& path, const QString& line);

// A random-access file of fixed-length records, numbered from 1, each record raw bytes.
class RecordFile {
public:
    RecordFile(QString path, int recordLength);

    const QString& path() const { return path_; }
    int recordLength() const { return recordLength_; }
    // Number of whole records in the file (a short last record is not counted).
    qint64 recordCount() const;
    // The record's bytes; a record past the end gives std::nullopt, a short last record its bytes.
    std::optional<QByteArray> read(qint64 number) const;
    // Writes the record (padded with NULs or cut to the record length), extending the file.
    void write(qint64 number, const QByteArray& record);
    void append(const QByteArray& record) { write(recordCount() + 1, record); }

private:
    QString path_;
    int recordLength_;
};

// One line of the quoted-comma form: each field between double quotes, joined by commas.
QString joinQuotedFields(const QStringList& fields);
// Splits a line of comma-separated fields: blanks around a field are dropped and a double-quoted
// field may hold commas (its quotes are removed).
QStringList splitCommaFields(const QString& line);

} // namespace platform
