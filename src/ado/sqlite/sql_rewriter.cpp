#include "sql_rewriter.h"

#include <QStringList>

#include <algorithm>

#include <vector>

namespace ado::sqlite {

namespace {

enum class Kind { Space, Comment, Literal, Name, Word, Number, Symbol };

struct Token {
    Kind kind;
    QString text;
};

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto closeAt = [&](QChar close, qsizetype from, bool doubled) {
        qsizetype j = from;
        while (j < n) {
            if (sql[j] == close) {
                if (doubled && j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        Kind kind = Kind::Symbol;
        if (c.isSpace()) {
            while (end < n && sql[end].isSpace())
                ++end;
            kind = Kind::Space;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            kind = Kind::Comment;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            end = sql.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            kind = Kind::Comment;
        } else if (c == u'\'') {
            end = closeAt(u'\'', i + 1, true);
            kind = Kind::Literal;
        } else if (c == u'"') {
            end = closeAt(u'"', i + 1, true);
            kind = Kind::Name;
        } else if (c == u'[') {
            end = closeAt(u']', i + 1, false);
            kind = Kind::Name;
        } else if (isWordStart(c)) {
            while (end < n && isWordChar(sql[end]))
                ++end;
            kind = Kind::Word;
        } else if (c.isDigit()) {
            while (end < n && (sql[end].isDigit() || sql[end] == u'.'))
                ++end;
            kind = Kind::Number;
        }
        tokens.push_back(Token{kind, sql.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

bool is(const Token& token, const char* word) {
    return token.kind == Kind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isSymbol(const Token& token, char16_t symbol) {
    return token.kind == Kind::Symbol && token.text.size() == 1 && token.text[0] == symbol;
}
bool isBlank(const Token& token) {
    return token.kind == Kind::Space || token.kind == Kind::Comment;
}

// Index of the next token that is not blank, or tokens.size().
std::size_t nextSolid(const std::vector<Token>& tokens, std::size_t from) {
    while (from < tokens.size() && isBlank(tokens[from]))
        ++from;
    return from;
}

// Index of the ")" that closes the "(" at open, or tokens.size().
std::size_t matchingClose(const std::vector<Token>& tokens, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], u'('))
            ++depth;
        else if (isSymbol(tokens[i], u')') && --depth == 0)
            return i;
    }
    return tokens.size();
}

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

void removeRange(std::vector<Token>& tokens, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i <= to && i < tokens.size(); ++i)
        tokens[i] = Token{Kind::Space, QString()};
}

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

bool startsStatement(const Token& token) {
    static const char* const words[] = {"INSERT",  "UPDATE", "DELETE",   "CREATE",   "DROP", "ALTER",
                                        "BEGIN",   "COMMIT", "ROLLBACK", "TRUNCATE", "EXEC", "EXECUTE",
                                        "DECLARE", "PRINT",  "SET",      "GO",       "UNION"};
    for (const char* word : words)
        if (is(token, word))
            return true;
    return false;
}

// The index where the select that owns the token at from ends: the ")" closing its level, a ";",
// or the next statement at its level.
std::size_t endOfSelect(const std::vector<Token>& tokens, std::size_t from) {
    int depth = 0;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], u'('))
            ++depth;
        else if (isSymbol(tokens[i], u')')) {
            if (depth == 0)
                return i;
            --depth;
        } else if (depth == 0 && (isSymbol(tokens[i], u';') || startsStatement(tokens[i])))
            return i;
    }
    return tokens.size();
}

QString joined(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
    QString text;
    for (std::size_t i = from; i < to && i < tokens.size(); ++i)
        text += tokens[i].text;
    return text;
}

void rewriteTop(std::vector<Token>& tokens) {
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
        const std::size_t end = endOfSelect(tokens, last + 1);
        QString clause;
        if (percent) {
            // SQL Server rounds the share of rows up.
            const QString inner = QStringLiteral("SELECT") + joined(tokens, i + 1, end);
            clause = QStringLiteral(
                         " LIMIT (SELECT CAST((COUNT(*) * (%1) + 99.999999) / 100 AS INTEGER) FROM (%2))")
                         .arg(limit, inner.trimmed());
        } else {
            clause = QStringLiteral(" LIMIT ") + limit;
        }
        // Before the blanks that end the select, so the text reads naturally.
        std::size_t at = end;
        while (at > last + 1 && isBlank(tokens[at - 1]))
            --at;
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(at), Token{Kind::Symbol, clause});
    }
}

void rewriteFunctions(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::size_t open = nextSolid(tokens, i + 1);
        if (tokens[i].kind != Kind::Word || open >= tokens.size() || !isSymbol(tokens[open], u'('))
            continue;
        if (i > 0 && isSymbol(tokens[i - 1], u'.'))
            continue;
        if (is(tokens[i], "ISNULL")) {
            tokens[i].text = QStringLiteral("IFNULL");
        } else if (is(tokens[i], "GETDATE")) {
            const std::size_t close = nextSolid(tokens, open + 1);
            if (close < tokens.size() && isSymbol(tokens[close], u')')) {
                removeRange(tokens, open, close);
                tokens[i].text = QStringLiteral("datetime('now','localtime')");
            }
        }
    }
}

bool isOwner(const Token& token) {
    return is(token, "dbo") ||
           (token.kind == Kind::Name &&
            token.text.mid(1, token.text.size() - 2).compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0);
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

bool isTextType(const Token& token) {
    static const char* const types[] = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT", "CHARACTER"};
    for (const char* type : types)
        if (is(token, type))
            return true;
    return false;
}

bool startsConstraint(const Token& token) {
    return is(token, "CONSTRAINT") || is(token, "PRIMARY") || is(token, "UNIQUE") || is(token, "FOREIGN") ||
           is(token, "CHECK") || is(token, "INDEX") || is(token, "KEY");
}

// Adds COLLATE NOCASE to one column definition (from its name to end, exclusive) with a text type.
void collateColumn(std::vector<Token>& tokens, std::size_t from, std::size_t end) {
    const std::size_t name = nextSolid(tokens, from);
    if (name >= end || startsConstraint(tokens[name]))
        return;
    const std::size_t type = nextSolid(tokens, name + 1);
    if (type >= end || !isTextType(tokens[type]))
        return;
    for (std::size_t i = type; i < end; ++i)
        if (is(tokens[i], "COLLATE"))
            return;
    std::size_t last = type;
    std::size_t next = nextSolid(tokens, type + 1);
    if (next < end && is(tokens[next], "VARYING")) {
        last = next;
        next = nextSolid(tokens, next + 1);
    }
    if (next < end && isSymbol(tokens[next], u'('))
        last = matchingClose(tokens, next);
    tokens[last].text += QStringLiteral(" COLLATE NOCASE");
}

void collateTextColumns(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (is(tokens[i], "CREATE")) {
            std::size_t t = nextSolid(tokens, i + 1);
            while (t < tokens.size() && (is(tokens[t], "TEMP") || is(tokens[t], "TEMPORARY")))
                t = nextSolid(tokens, t + 1);
            if (t >= tokens.size() || !is(tokens[t], "TABLE"))
                continue;
            std::size_t open = t;
            while (open < tokens.size() && !isSymbol(tokens[open], u'(') && !is(tokens[open], "AS"))
                ++open;
            if (open >= tokens.size() || !isSymbol(tokens[open], u'('))
                continue;
            const std::size_t close = matchingClose(tokens, open);
            std::size_t start = open + 1;
            int depth = 0;
            for (std::size_t j = open + 1; j <= close && j < tokens.size(); ++j) {
                if (isSymbol(tokens[j], u'(')) {
                    ++depth;
                } else if (isSymbol(tokens[j], u')') && depth > 0) {
                    --depth;
                } else if (depth == 0 && (isSymbol(tokens[j], u',') || j == close)) {
                    collateColumn(tokens, start, j);
                    start = j + 1;
                }
            }
            i = close;
        } else if (is(tokens[i], "ALTER")) {
            const std::size_t t = nextSolid(tokens, i + 1);
            if (t >= tokens.size() || !is(tokens[t], "TABLE"))
                continue;
            std::size_t add = t;
            while (add < tokens.size() && !is(tokens[add], "ADD") && !isSymbol(tokens[add], u';'))
                ++add;
            if (add >= tokens.size() || !is(tokens[add], "ADD"))
                continue;
            std::size_t from = add + 1;
            const std::size_t column = nextSolid(tokens, from);
            if (column < tokens.size() && is(tokens[column], "COLUMN"))
                from = column + 1;
            collateColumn(tokens, from, endOfSelect(tokens, from));
        }
    }
}

// SQL Server's N'...' literals are plain literals here.
void dropUnicodePrefixes(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (is(tokens[i], "N") && tokens[i + 1].kind == Kind::Literal)
            tokens[i].text.clear();
}

// A text literal compared with an expression (LTRIM(RTRIM(Nombre)) = 'admin') would compare
// letter by letter, since an expression has no collation of its own: each literal carries
// COLLATE NOCASE, which decides the comparison whatever the other side is. Statements that
// define objects keep their literals as written (a DEFAULT takes no collation).
void collateLiterals(std::vector<Token>& tokens) {
    static const char* const heads[] = {"SELECT",  "INSERT",  "UPDATE", "DELETE", "WITH",     "CREATE",
                                        "ALTER",   "DROP",    "PRAGMA", "ATTACH", "DETACH",   "VACUUM",
                                        "REINDEX", "ANALYZE", "BEGIN",  "COMMIT", "ROLLBACK", "REPLACE"};
    bool skip = false;
    int depth = 0;
    for (Token& token : tokens) {
        if (isSymbol(token, u'(')) {
            ++depth;
        } else if (isSymbol(token, u')')) {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && token.kind == Kind::Word) {
            for (const char* head : heads) {
                if (is(token, head)) {
                    skip = is(token, "CREATE") || is(token, "ALTER") || is(token, "DROP") ||
                           is(token, "PRAGMA") || is(token, "ATTACH") || is(token, "DETACH") ||
                           is(token, "VACUUM") || is(token, "REINDEX") || is(token, "ANALYZE");
                    break;
                }
            }
        } else if (token.kind == Kind::Literal && !skip) {
            token.text += QStringLiteral(" COLLATE NOCASE");
        }
    }
}

} // namespace

QString rewriteSql(const QString& sql) {
    std::vector<Token> tokens = tokenize(sql);
    // Token rewrites first: the TOP rewrite copies text (TOP n PERCENT repeats the select).
    dropTableHints(tokens);
    dropOwners(tokens);
    rewriteFunctions(tokens);
    dropUnicodePrefixes(tokens);
    collateLiterals(tokens);
    rewriteTop(tokens);
    collateTextColumns(tokens);
    return joined(tokens, 0, tokens.size());
}

} // namespace ado::sqlite
