#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace ado::detail {

// A connection string taken apart into its "key=value" attributes, in order. Keys are trimmed of
// blanks (so "Database =" reads as "Database") and compare without regard to letter case. Values
// are trimmed of blanks and may be wrapped in braces to hold semicolons.
class ConnectionString {
public:
    static ConnectionString parse(const QString& text);

    std::optional<QString> value(const QString& key) const;
    // The first of the given keys that is present.
    std::optional<QString> valueOf(std::initializer_list<const char*> keys) const;
    const std::vector<std::pair<QString, QString>>& attributes() const { return attributes_; }

private:
    std::vector<std::pair<QString, QString>> attributes_;
};

} // namespace ado::detail
