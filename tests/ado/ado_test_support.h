#pragma once

#include "ado/connection.h"

#include "platform/runtime_error.h"
#include "support/temp_folder.h"

#include <QFile>

#include <functional>

namespace ado_testing {

// The run-time error number an action raises, 0 when it raises none.
inline long errorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::RuntimeError& error) {
        return error.Number;
    }
    return 0;
}

// A new, empty SQLite database (a file of no bytes is one) in the folder.
inline QString emptyDatabase(const testing_support::TempFolder& folder,
                             const QString& name = QStringLiteral("t.db")) {
    const QString path = folder.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

inline QString sqliteConnectionString(const QString& path) {
    return QStringLiteral("Provider=SQLite;Data Source=") + path;
}

} // namespace ado_testing
