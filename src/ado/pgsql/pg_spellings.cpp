/*
 * Records how the schema spells each column, by table and by name alone, and gives a name that the
 * server returned in small letters that spelling.
 */
#include "pg_spellings.h"

namespace ado::pgsql {

void ColumnSpellings::add(const QString& table, const QString& column) {
    const QString key = column.toLower();
    byTable_[table.toLower()].insert(key, column);
    const auto known = byName_.constFind(key);
    // When a second table spells the name differently, the name's spelling becomes empty, and
    // spell() then leaves the name as it came.
    if (known == byName_.constEnd())
        byName_.insert(key, column);
    else if (*known != column)
        byName_.insert(key, QString());
}

QString ColumnSpellings::spell(const QString& name, const QString& table) const {
    if (name != name.toLower())
        return name;
    if (table.isEmpty()) {
        const QString alike = byName_.value(name);
        return alike.isEmpty() ? name : alike;
    }
    return byTable_.value(table.toLower()).value(name, name);
}

} // namespace ado::pgsql
