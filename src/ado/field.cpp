/*
 * Out-of-line members of the Field and Fields handles. Each one reads or writes through the shared
 * RecordsetCore pointer by column index, so a Field holds no data and reflects the core's current
 * row.
 */
#include "ado/field.h"
#include "ado/fields.h"

#include "recordset_core.h"

namespace ado {

QString Field::Name() const {
    return core_->column(index_).name;
}
int Field::Type() const {
    return core_->column(index_).type;
}
long Field::DefinedSize() const {
    return core_->column(index_).definedSize;
}
int Field::Precision() const {
    return core_->column(index_).precision;
}
int Field::NumericScale() const {
    return core_->column(index_).scale;
}
void Field::setValue(const platform::Value& value) {
    core_->setValue(index_, value);
}
platform::Value Field::OriginalValue() const {
    return core_->originalValue(index_);
}

long Fields::Count() const {
    return core_->fieldCount();
}

void Fields::raiseItemNotFound() {
    detail::raiseAdo(errors::ItemNotFound, QStringLiteral("ADODB.Fields"));
}

// The name lookup, and what happens for an unknown name, are left to fieldIndex.
Field Fields::Item(const QString& name) const {
    return Field(core_, core_->fieldIndex(name));
}

} // namespace ado
