#include "tsql_rewrites.h"

namespace ado::tsql {

namespace {

bool isTableHint(const Token& token) {
    static const char* const hints[] = {
        "NOLOCK",       "READUNCOMMITTED",   "READCOMMITTED", "REPEATABLEREAD", "SERIALIZABLE",
        "HOLDLOCK",     "UPDLOCK",           "XLOCK",         "ROWLOCK",        "PAGLOCK",
        "TABLOCK",      "TABLOCKX",          "READPAST",      "NOWAIT",         "NOEXPAND",
        "FASTFIRSTROW", "READCOMMITTEDLOCK", "FORCESEEK",     "FORCESCAN",      "SNAPSHOT"};
    for (const char* hint : hints)
        if (is(token, hint))
            return true;
    return false;
}

// True when the parenthesised group from open to close holds table hints only (INDEX(...) and
// INDEX = ... included).
bool holdsHintsOnly(const std::vector<Token>& tokens, std::size_t open, std::size_t close) {
    bool any = false;
    for (std::size_t i = open + 1; i < close; ++i) {
        const Token& t = tokens[i];
        if (isBlank(t) || isSymbol(t, u','))
            continue;
        if (isTableHint(t)) {
            any = true;
            continue;
        }
        if (is(t, "INDEX")) {
            std::size_t j = nextSolid(tokens, i + 1);
            if (j < close && isSymbol(tokens[j], u'(')) {
                i = matchingClose(tokens, j);
            } else if (j < close && isSymbol(tokens[j], u'=')) {
                i = nextSolid(tokens, j + 1);
            }
            any = true;
            continue;
        }
        return false;
    }
    return any;
}

bool isOwner(const Token& token) {
    return is(token, "dbo") ||
           (token.kind == Kind::Name &&
            token.text.mid(1, token.text.size() - 2).compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0);
}

} // namespace

void dropTableHints(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (is(tokens[i], "WITH")) {
            const std::size_t open = nextSolid(tokens, i + 1);
            if (open < tokens.size() && isSymbol(tokens[open], u'(')) {
                const std::size_t close = matchingClose(tokens, open);
                if (close < tokens.size() && holdsHintsOnly(tokens, open, close))
                    removeRange(tokens, i, close);
            }
        } else if (isSymbol(tokens[i], u'(') && i > 0 && isBlank(tokens[i - 1])) {
            // The old form without WITH: "FROM T (nolock)".
            const std::size_t close = matchingClose(tokens, i);
            if (close < tokens.size() && holdsHintsOnly(tokens, i, close))
                removeRange(tokens, i, close);
        }
    }
}

void dropOwners(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (isOwner(tokens[i]) && isSymbol(tokens[i + 1], u'.'))
            removeRange(tokens, i, i + 1);
        else if (isSymbol(tokens[i], u'.') && isSymbol(tokens[i + 1], u'.') && i > 0 &&
                 (tokens[i - 1].kind == Kind::Word || tokens[i - 1].kind == Kind::Name))
            removeRange(tokens, i + 1, i + 1); // "db..T" -> "db.T"
    }
    // "db.dbo.T" left "db." + blanks + "T": join them again.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (isSymbol(tokens[i], u'.'))
            while (i + 1 < tokens.size() && tokens[i + 1].kind == Kind::Space && tokens[i + 1].text.isEmpty())
                tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i + 1));
}

// SQL Server's N'...' literals are plain literals here.
void dropUnicodePrefixes(std::vector<Token>& tokens) {
    // Right after another literal ("'a'N'b'") the prefix becomes a blank: dropped, the two
    // literals would read as one holding an apostrophe.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (is(tokens[i], "N") && tokens[i + 1].kind == Kind::Literal)
            tokens[i] = {Kind::Space,
                         i > 0 && tokens[i - 1].kind == Kind::Literal ? QStringLiteral(" ") : QString()};
}

void rewriteTop(std::vector<Token>& tokens, const LimitStyle& style) {
    // From the last SELECT to the first: a TOP inside a subquery is rewritten before an outer
    // PERCENT copies that subquery into its row count.
    for (std::size_t i = tokens.size(); i-- > 0;) {
        if (!is(tokens[i], "SELECT"))
            continue;
        std::size_t top = nextSolid(tokens, i + 1);
        if (top < tokens.size() && (is(tokens[top], "DISTINCT") || is(tokens[top], "ALL")))
            top = nextSolid(tokens, top + 1);
        if (top >= tokens.size() || !is(tokens[top], "TOP"))
            continue;
        std::size_t count = nextSolid(tokens, top + 1);
        if (count >= tokens.size())
            continue;
        QString limit;
        std::size_t last = count;
        if (tokens[count].kind == Kind::Number) {
            limit = tokens[count].text;
        } else if (isSymbol(tokens[count], u'(')) {
            last = matchingClose(tokens, count);
            if (last >= tokens.size())
                continue; // never closed: left as written, for the database to refuse
            limit = joined(tokens, count, last + 1);
        } else {
            continue;
        }
        bool percent = false;
        std::size_t after = nextSolid(tokens, last + 1);
        if (after < tokens.size() && is(tokens[after], "PERCENT")) {
            percent = true;
            last = after;
            after = nextSolid(tokens, after + 1);
        }
        if (after < tokens.size() && is(tokens[after], "WITH")) {
            const std::size_t ties = nextSolid(tokens, after + 1);
            if (ties < tokens.size() && is(tokens[ties], "TIES"))
                last = ties;
        }
        removeRange(tokens, top, last);
        // A branch of a compound select takes its own LIMIT only as a subquery; a later branch
        // ends before the ORDER BY of the whole compound.
        const std::size_t before = previousSolid(tokens, i);
        std::size_t joiner = before;
        if (joiner < tokens.size() && is(tokens[joiner], "ALL"))
            joiner = previousSolid(tokens, joiner);
        const bool laterBranch =
            joiner < tokens.size() &&
            (is(tokens[joiner], "UNION") || is(tokens[joiner], "EXCEPT") || is(tokens[joiner], "INTERSECT"));
        std::size_t end = endOfSelect(tokens, last + 1);
        if (laterBranch) {
            for (const std::size_t k : topLevel(tokens, last + 1, end)) {
                if (is(tokens[k], "ORDER")) {
                    end = k;
                    break;
                }
            }
        }
        const bool branch =
            laterBranch || (end < tokens.size() && (is(tokens[end], "UNION") || is(tokens[end], "EXCEPT") ||
                                                    is(tokens[end], "INTERSECT")));
        const QString alias = style.derivedTableAlias.isEmpty() ? QString() : u' ' + style.derivedTableAlias;
        QString clause;
        if (percent) {
            // SQL Server rounds the share of rows up.
            const QString inner = QStringLiteral("SELECT") + joined(tokens, i + 1, end);
            clause = QStringLiteral(
                         " LIMIT (SELECT CAST((COUNT(*) * (%1) + 99.999999) / 100 AS INTEGER) FROM (%2)%3)")
                         .arg(limit, inner.trimmed(), alias);
        } else {
            clause = QStringLiteral(" LIMIT ") + limit;
        }
        // Before the blanks that end the select, so the text reads naturally.
        std::size_t at = end;
        while (at > last + 1 && isBlank(tokens[at - 1]))
            --at;
        if (branch)
            clause += u')' + alias;
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), Token{Kind::Symbol, clause});
        if (branch)
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                          Token{Kind::Symbol, QStringLiteral("SELECT * FROM (")});
    }
}

} // namespace ado::tsql
