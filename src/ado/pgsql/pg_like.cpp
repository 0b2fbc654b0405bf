#include "pg_like.h"

#include "../sqlite/like_pattern.h"

namespace ado::pgsql {

namespace {

using Element = ado::sqlite::LikePattern::Element;

// Where the members of a range are looked for: Basic Latin, Latin-1, Latin Extended-A and -B and
// Latin Extended Additional.
constexpr std::pair<char16_t, char16_t> rangeRepertoire[] = {{0x0020, 0x024F}, {0x1E00, 0x1EFF}};

// One character as the regular expression writes it: ASCII letters and digits as they are, any
// other through its code ("\u005c"), so that no sign of the expression's own is met by chance.
QString character(char32_t code) {
    if (code < 0x80 && QChar(static_cast<char16_t>(code)).isLetterOrNumber())
        return QString(QChar(static_cast<char16_t>(code)));
    if (code > 0xFFFF)
        return QStringLiteral("\\U%1").arg(static_cast<uint>(code), 8, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0'));
}

QString bracket(const Element& set) {
    QString members;
    const auto add = [&](QChar c) {
        if (!members.contains(c))
            members += c;
    };
    for (const QChar c : set.set)
        add(c);
    Element range = set;
    range.set.clear();
    range.negated = false;
    if (!range.ranges.empty())
        for (const auto& [first, last] : rangeRepertoire)
            for (char16_t code = first; code <= last; ++code)
                if (ado::sqlite::LikePattern::matchesOne(range, QChar(code)))
                    add(QChar(code));
    if (members.isEmpty())
        // No character is in the set: "[^...]" takes any, "[...]" none (no text holds a NUL).
        return set.negated ? QStringLiteral(".") : QStringLiteral("[^\\u0001-\\U0010ffff]");
    QString written = set.negated ? QStringLiteral("[^") : QStringLiteral("[");
    for (const QChar c : members)
        written += character(c.unicode());
    return written + u']';
}

} // namespace

QString likeAsRegex(const QString& pattern, QChar escape) {
    const ado::sqlite::LikePattern read(pattern, escape);
    const std::vector<Element>& elements = read.elements();
    QString regex = QStringLiteral("^");
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& element = elements[i];
        switch (element.kind) {
        case Element::Kind::Any:
            regex += QStringLiteral(".*");
            break;
        case Element::Kind::One:
            regex += u'.';
            break;
        case Element::Kind::Literal: {
            const QChar c = element.set[0];
            // A character beyond the first 65536 comes as two halves: written as one.
            if (c.isHighSurrogate() && i + 1 < elements.size() &&
                elements[i + 1].kind == Element::Kind::Literal && elements[i + 1].set[0].isLowSurrogate()) {
                regex += character(QChar::surrogateToUcs4(c, elements[++i].set[0]));
                break;
            }
            regex += character(c.unicode());
            break;
        }
        case Element::Kind::Set:
            regex += bracket(element);
            break;
        }
    }
    return regex + QStringLiteral("\\u0020*$");
}

} // namespace ado::pgsql
