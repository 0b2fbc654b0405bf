#pragma once

#include <QString>

namespace admin {

// The SQL scripts of database/sqlite and database/postgresql, built into the tool as Qt resources
// so it works from any folder. Names are the files' names ("schema.sql", "demo.sql",
// "estadisticas.sql", "demo_estadisticas.sql"); an unknown name raises AdminError.
QString sqliteScript(const QString& name);
QString postgresqlScript(const QString& name);

} // namespace admin
