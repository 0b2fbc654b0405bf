#pragma once

#include "ado/recordset_core.h"
#include "platform/value.h"

#include <QString>

namespace ado {

// One column of a recordset's current row. A Field is a light handle: it reads and writes the
// recordset it came from, so it stays valid while the recordset does.
class Field {
public:
    QString Name() const;
    int Type() const;         // ADO DataTypeEnum code, from the column's declared type
    long DefinedSize() const; // char(4) -> 4; fixed-size types give their size in bytes
    int Precision() const;
    int NumericScale() const;

    // The current row's value (null for a database NULL); 3021 when there is no current row.
    platform::Value Value() const { return core_->value(index_); }
    // Writes the pending edit of the current row (or of the row being added). Raises 3251 on a
    // read-only recordset, 3021 without a current row and 3421 when the value does not convert to
    // the column's type.
    void setValue(const platform::Value& value);
    Field& operator=(const platform::Value& value) {
        setValue(value);
        return *this;
    }

    // The value as read from the database, before any pending edit.
    platform::Value OriginalValue() const;

private:
    friend class Fields;
    Field(detail::RecordsetCore* core, int index) : core_(core), index_(index) {}

    detail::RecordsetCore* core_;
    int index_;
};

} // namespace ado
