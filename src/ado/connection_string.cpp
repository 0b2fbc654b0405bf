/*
 * Splits a connection string into ordered key/value pairs and looks keys up without regard to
 * letter case. parse walks the text once, reading each key up to '=' and each value up to the next
 * ';' or a closing brace.
 */
#include "connection_string.h"

namespace ado::detail {

namespace {
QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}
} // namespace

ConnectionString ConnectionString::parse(const QString& text) {
    ConnectionString result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype equals = text.indexOf(u'=', i);
        const qsizetype semicolon = text.indexOf(u';', i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // An attribute without a value: skip it.
            if (semicolon < 0)
                break;
            i = semicolon + 1;
            continue;
        }
        const QString key = trimBlanks(text.mid(i, equals - i));
        qsizetype j = equals + 1;
        while (j < n && text.at(j) == u' ')
            ++j;
        QString value;
        // A braced value is taken as written up to the first '}', so "Pwd={a;b}x;" gives "a;b" and
        // drops the "x" before the ';'. An unclosed brace takes the rest of the text.
        if (j < n && text.at(j) == u'{') {
            const qsizetype close = text.indexOf(u'}', j + 1);
            if (close < 0) {
                value = text.mid(j + 1);
                j = n;
            } else {
                value = text.mid(j + 1, close - j - 1);
                j = close + 1;
            }
            const qsizetype next = text.indexOf(u';', j);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = text.indexOf(u';', j);
            value = trimBlanks(text.mid(j, (next < 0 ? n : next) - j));
            i = next < 0 ? n : next + 1;
        }
        // An empty key, as in "=x;", is dropped. Duplicate keys are all kept in order.
        if (!key.isEmpty())
            result.attributes_.emplace_back(key, value);
    }
    return result;
}

// A linear scan where the first match wins, so among duplicate keys the earliest one counts.
std::optional<QString> ConnectionString::value(const QString& key) const {
    for (const auto& [name, value] : attributes_)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// Keys are tried in argument order, not string order: valueOf({"Server", "Data Source"}) returns
// Server even when Data Source comes first.
std::optional<QString> ConnectionString::valueOf(std::initializer_list<const char*> keys) const {
    for (const char* key : keys)
        if (auto found = value(QString::fromLatin1(key)))
            return found;
    return std::nullopt;
}

} // namespace ado::detail
