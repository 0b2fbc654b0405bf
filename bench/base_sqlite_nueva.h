#pragma once

// A new, empty SQLite database for a benchmark's data, opened through the provider (which opens
// existing files only, so the file is made first).

#include "ado/connection.h"

#include <QFile>
#include <QString>

#include <cstdlib>

inline void openNewSqliteDatabase(ado::Connection& db, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.close();
    db.Open(QStringLiteral("Provider=SQLite;Data Source=") + path);
}
