#pragma once

#include "../provider.h"

#include "platform/value.h"

#include <QString>
#include <QStringDecoder>

#include <vector>

struct sqlite3_stmt;

namespace ado::sqlite {

QString columnText(sqlite3_stmt* statement, int index);

// Decodes the texts of a result's columns into one buffer per column. The value handed out shares
// the buffer; once nobody holds it any more (the row it was read into has been passed), the next
// row's text is decoded into the same storage, so reading row after row does not allocate for each
// text. A value still held elsewhere keeps its text: the buffer is then replaced, never written.
class TextBuffers {
public:
    explicit TextBuffers(std::size_t columns) : buffers_(columns) {}
    // The text of column index (data and size as sqlite3_column_text and _bytes give them).
    QString text(const unsigned char* data, int size, int index);

private:
    std::vector<QString> buffers_;
    QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
};

// The value of a result column as the kind its ADO type holds (a declared int reads as a 32-bit
// integer, bit as a boolean, money as currency, datetime text as a date ...); a value whose
// storage does not fit its declared type is read as it is stored.
// With buffers, texts are decoded into them (see TextBuffers).
platform::Value readValue(sqlite3_stmt* statement, int index, int adoType, TextBuffers* buffers = nullptr);

// Binds a parameter; dates are stored as "yyyy-MM-dd HH:mm:ss[.zzz]".
void bindValue(sqlite3_stmt* statement, int index, const platform::Value& value);

// Name, ADO type and size from the declared type, and where the column comes from.
detail::Column describeColumn(sqlite3_stmt* statement, int index);

// An expression column has no declared type: its first value decides, as SQL Server types an
// expression by its result.
void settleType(detail::Column& column, sqlite3_stmt* statement, int index);

} // namespace ado::sqlite
