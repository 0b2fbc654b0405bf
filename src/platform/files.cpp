/*
 * Reads and writes the suite's shared files: each entry point first maps its path through
 * resolveCaseBlind, and text passes through the Windows-1252 codec with CRLF line ends. Record
 * files are addressed by record number minus one, times the record length. Open and write failures
 * become a RuntimeError carrying the path in native separators. RecordFile holds only a path and a
 * length and reopens the file on each call, so no handle stays open between calls.
 */
#include "files.h"

#include "runtime_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

// Carries QFile's own error text and the file name in native separators along with the given error
// number.
[[noreturn]] void raiseFileError(const QFile& file, long number) {
    throw RuntimeError(number, file.errorString(), QDir::toNativeSeparators(file.fileName()));
}

// Existence is checked before opening, so a missing file raises file-not-found rather than the
// access error a failed open gives.
QByteArray readAllBytes(const QString& path) {
    QFile file(resolveCaseBlind(path));
    if (!file.exists())
        throw RuntimeError(errors::FileNotFound, QStringLiteral("File not found"),
                           QDir::toNativeSeparators(path));
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(file, errors::PathFileAccessError);
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode) {
    QFile file(resolveCaseBlind(path));
    if (!file.open(mode))
        raiseFileError(file, errors::PathFileAccessError);
    if (file.write(bytes) != bytes.size())
        raiseFileError(file, errors::PathFileAccessError);
}

} // namespace

QString decodeWindows1252(const QByteArray& bytes) {
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

QByteArray encodeWindows1252(const QString& text) {
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder.encode(text);
    if (!bytes.contains('\x1A'))
        return bytes;
    // The converter marks what the code page cannot hold with its substitute byte; the platform
    // writes "?" there. A control character 26 in the text itself stays as it is.
    bytes.clear();
    // Re-encodes one code point at a time so a substitute byte can be told apart from a real
    // character 26: "aΩ" gives "a?", while "a" followed by character 26 keeps that byte.
    for (const uint codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        const QByteArray encoded = encoder.encode(character);
        bytes += (encoded == "\x1A" && codePoint != 0x1A) ? QByteArray("?") : encoded;
    }
    return bytes;
}

QString outsideWindows1252(const QString& text) {
    QStringEncoder encoder("windows-1252");
    QString outside;
    for (const uint codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        // The same per-character test as encodeWindows1252, with contains keeping each character
        // once: "ΩxΩ" gives "Ω".
        if (encoder.encode(character) == QByteArray("\x1A") && codePoint != 0x1A &&
            !outside.contains(character))
            outside += character;
    }
    return outside;
}

QString resolveCaseBlind(const QString& path) {
    const QFileInfo info(path);
    // An existing path or an empty one is returned as given, so the folder is listed only for a
    // name not found as typed.
    if (info.exists() || path.isEmpty())
        return path;
    const QDir folder = info.dir();
    if (!folder.exists())
        return path;
    const QString name = info.fileName();
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return path;
}

bool fileExists(const QString& path) {
    const QFileInfo info(resolveCaseBlind(path));
    return info.exists() && info.isFile();
}

QString readAllText(const QString& path) {
    return decodeWindows1252(readAllBytes(path));
}

QStringList readTextLines(const QString& path) {
    QString text = readAllText(path);
    // A lone CR is not a line end and stays inside its line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Drops only the empty piece after a final line end: "a\r\nb\r\n" gives a and b, and an empty
    // file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeTextLines(const QString& path, const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    writeBytes(path, encodeWindows1252(text), QIODevice::WriteOnly | QIODevice::Truncate);
}

void appendText(const QString& path, const QString& text) {
    writeBytes(path, encodeWindows1252(text), QIODevice::WriteOnly | QIODevice::Append);
}

void appendTextLine(const QString& path, const QString& line) {
    appendText(path, line + QStringLiteral("\r\n"));
}

RecordFile::RecordFile(QString path, int recordLength) : path_(std::move(path)), recordLength_(recordLength) {
    if (recordLength_ <= 0)
        throw RuntimeError(errors::BadRecordLength, QStringLiteral("Bad record length"), path_);
}

qint64 RecordFile::recordCount() const {
    const QFileInfo info(resolveCaseBlind(path_));
    // Integer division drops a short tail: 250 bytes with record length 100 gives 2 records.
    return info.exists() ? info.size() / recordLength_ : 0;
}

std::optional<QByteArray> RecordFile::read(qint64 number) const {
    if (number < 1)
        throw RuntimeError(errors::BadRecordLength, QStringLiteral("Bad record number"), path_);
    QFile file(resolveCaseBlind(path_));
    if (!file.exists())
        throw RuntimeError(errors::FileNotFound, QStringLiteral("File not found"),
                           QDir::toNativeSeparators(path_));
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(file, errors::PathFileAccessError);
    const qint64 offset = (number - 1) * recordLength_;
    // A record starting at or past the end is absent; one starting inside a short tail returns
    // fewer bytes.
    if (offset >= file.size())
        return std::nullopt;
    file.seek(offset);
    return file.read(recordLength_);
}

void RecordFile::write(qint64 number, const QByteArray& record) {
    if (number < 1)
        throw RuntimeError(errors::BadRecordLength, QStringLiteral("Bad record number"), path_);
    // Cut or padded to exactly recordLength bytes: "ab" with length 4 becomes "ab" and two NULs.
    QByteArray bytes = record.left(recordLength_);
    bytes.append(QByteArray(recordLength_ - bytes.size(), '\0'));
    QFile file(resolveCaseBlind(path_));
    if (!file.open(QIODevice::ReadWrite))
        raiseFileError(file, errors::PathFileAccessError);
    const qint64 offset = (number - 1) * recordLength_;
    // Writing record 5 of length 100 into a 200-byte file first resizes it to 400 bytes, so
    // records 3 and 4 exist as zero bytes.
    if (file.size() < offset && !file.resize(offset))
        raiseFileError(file, errors::PathFileAccessError);
    if (!file.seek(offset) || file.write(bytes) != bytes.size())
        raiseFileError(file, errors::PathFileAccessError);
}

// Each field is wrapped in double quotes as it stands: a and b c give "a","b c".
QString joinQuotedFields(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << u'"' + field + u'"';
    return quoted.join(u',');
}

QStringList splitCommaFields(const QString& line) {
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        while (i < n && (line.at(i) == u' ' || line.at(i) == u'\t'))
            ++i;
        QString field;
        if (i < n && line.at(i) == u'"') {
            // A quoted field ends at the next quote; without one it runs to the end of the line.
            const qsizetype close = line.indexOf(u'"', i + 1);
            field = close < 0 ? line.mid(i + 1) : line.mid(i + 1, close - i - 1);
            i = close < 0 ? n : close + 1;
            // Anything between the closing quote and the next comma is dropped.
            const qsizetype comma = line.indexOf(u',', i);
            i = comma < 0 ? n : comma;
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            field = comma < 0 ? line.mid(i) : line.mid(i, comma - i);
            i = comma < 0 ? n : comma;
            while (field.endsWith(u' ') || field.endsWith(u'\t'))
                field.chop(1);
        }
        fields << field;
        // A trailing comma yields one more empty field: "a," gives a and an empty field, and an
        // empty line gives one empty field.
        if (i >= n)
            break;
        ++i; // past the comma
    }
    return fields;
}

} // namespace platform
