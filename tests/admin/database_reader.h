#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace admin_testing {

// Reads a SQLite file straight through the C API, independently of the code under test. Every
// value comes back as text (null as a null QString). A failing statement fails the test.
QList<QStringList> queryRows(const QString& databaseFile, const QString& statement);
// The first column of the first row; std::nullopt without rows.
std::optional<QString> queryValue(const QString& databaseFile, const QString& statement);
// Runs a statement; gives SQLite's error message, empty on success.
QString tryExecute(const QString& databaseFile, const QString& statement);

// A launch-text value as the program reads it: the first occurrence of the key (letter case
// ignored), the text up to the next ";", the part after "=" with blanks trimmed. std::nullopt
// when the key is absent or no ";" follows it.
std::optional<QString> launchValue(const QString& launchText, const QString& key);

} // namespace admin_testing
