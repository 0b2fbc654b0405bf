#pragma once

#include <QHash>
#include <QString>

namespace ado::pgsql {

// The table where the PostgreSQL scripts record how the schema spells each column of their tables
// and views (database/postgresql/schema.sql): PostgreSQL keeps the unquoted names in small letters.
inline constexpr const char* columnSpellingsTable = "brk_nombres_columnas";

// How the schema spells the names of columns, read from columnSpellingsTable. A name that came
// back from the server in small letters takes the spelling that the column's own table or view
// gives it; when the server does not say which table a column comes from (a union, a derived
// table), the spelling the schema gives that name, if every table spells it alike. A column of a
// table the schema does not list stays as it came, and so does a name with capital letters (a
// quoted one that PostgreSQL did not fold).
class ColumnSpellings {
public:
    void add(const QString& table, const QString& column);
    QString spell(const QString& name, const QString& table) const;

private:
    QHash<QString, QHash<QString, QString>> byTable_; // table -> column -> spelling, keys in small letters
    QHash<QString, QString> byName_; // column -> its spelling, empty where tables spell it differently
};

} // namespace ado::pgsql
