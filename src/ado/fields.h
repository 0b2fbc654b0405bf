#pragma once

#include "ado/field.h"

#include <QString>

namespace ado {

// The Fields collection of an open recordset: by zero-based position or by name, letter case
// ignored. An unknown name or a position out of range raises 3265.
class Fields {
public:
    long Count() const;
    Field Item(long index) const {
        if (index < 0 || index >= core_->fieldCount())
            raiseItemNotFound();
        return Field(core_, static_cast<int>(index));
    }
    Field Item(const QString& name) const;
    Field operator[](long index) const { return Item(index); }
    Field operator[](const QString& name) const { return Item(name); }
    Field operator[](const char16_t* name) const { return Item(QString::fromUtf16(name)); }

private:
    friend class Recordset;
    explicit Fields(detail::RecordsetCore* core) : core_(core) {}
    [[noreturn]] static void raiseItemNotFound();

    detail::RecordsetCore* core_;
};

} // namespace ado
