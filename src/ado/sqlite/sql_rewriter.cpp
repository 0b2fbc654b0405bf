#include "sql_rewriter.h"

#include "../tsql/tsql_rewrites.h"
#include "text_collation.h"

#include <QStringList>

#include <algorithm>

#include <vector>

namespace ado::sqlite {

namespace {

using namespace ado::tsql;

const QString collateText = QStringLiteral(" COLLATE ") + QLatin1String(textCollationName);

// CONVERT(type, value[, style]) and CAST(value AS type) become brk_convert('type', value[, style]),
// which converts as SQL Server does and fails with its error numbers (SQLite's CAST turns 'abc'
// into 0 and knows no date type).
void rewriteConversion(std::vector<Token>& tokens, std::size_t name, std::size_t open) {
    const std::size_t close = matchingClose(tokens, open);
    if (close >= tokens.size())
        return;
    const bool isCast = is(tokens[name], "CAST");
    // The top-level separator: the first "," for CONVERT, the last "AS" for CAST.
    std::size_t separator = tokens.size();
    for (const std::size_t k : topLevel(tokens, open + 1, close)) {
        if (!isCast && isSymbol(tokens[k], u',') && separator == tokens.size())
            separator = k;
        else if (isCast && is(tokens[k], "AS"))
            separator = k;
    }
    if (separator == tokens.size())
        return;
    const std::size_t typeFrom = isCast ? separator + 1 : open + 1;
    const std::size_t typeTo = isCast ? close : separator;
    const QString type = joined(tokens, typeFrom, typeTo).trimmed().replace(u'\'', QStringLiteral("''"));
    tokens[name].text = QStringLiteral("brk_convert");
    // The type becomes a text argument; one token, so later rewrites pass over it.
    const Token typeArgument{Kind::Symbol, u'\'' + type + u'\''};
    if (isCast) {
        // CAST(value AS type) -> brk_convert('type', value)
        removeRange(tokens, separator, close - 1);
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(open + 1),
                      {typeArgument, Token{Kind::Symbol, QStringLiteral(",")},
                       Token{Kind::Space, QStringLiteral(" ")}});
    } else {
        removeRange(tokens, typeFrom, typeTo - 1);
        tokens[typeFrom] = typeArgument;
    }
}

void rewriteFunctions(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::size_t open = nextSolid(tokens, i + 1);
        if (tokens[i].kind != Kind::Word || open >= tokens.size() || !isSymbol(tokens[open], u'('))
            continue;
        if (i > 0 && isSymbol(tokens[i - 1], u'.'))
            continue;
        if (is(tokens[i], "CONVERT") || is(tokens[i], "CAST")) {
            rewriteConversion(tokens, i, open);
        } else if (is(tokens[i], "SCOPE_IDENTITY")) {
            tokens[i].text = QStringLiteral("last_insert_rowid");
        } else if (is(tokens[i], "ISNULL")) {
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
    if (next < end && isSymbol(tokens[next], u'(')) {
        last = matchingClose(tokens, next);
        // A length whose parenthesis never closes: the definition is left as written, for the
        // database to refuse.
        if (last >= tokens.size())
            return;
    }
    tokens[last].text += collateText;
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

// SQL Server's identity globals; COLLATE NOCASE (SQLite's ASCII-only rule) written by a
// statement takes the program's text collation instead.
void rewriteNames(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (is(tokens[i], "@@IDENTITY"))
            tokens[i].text = QStringLiteral("last_insert_rowid()");
        else if (is(tokens[i], "@@ROWCOUNT"))
            tokens[i].text = QStringLiteral("changes()");
        else if (is(tokens[i], "COLLATE")) {
            const std::size_t name = nextSolid(tokens, i + 1);
            if (name < tokens.size() && is(tokens[name], "NOCASE"))
                tokens[name].text = QLatin1String(textCollationName);
        }
    }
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
            token.text += collateText;
        }
    }
}

// Statements that define objects keep their text as written: what they hold is stored in the
// file, where nothing of this connection may be named.
std::vector<bool> definitionTokens(const std::vector<Token>& tokens) {
    std::vector<bool> definition(tokens.size(), false);
    bool inside = false;
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (isSymbol(token, u'('))
            ++depth;
        else if (isSymbol(token, u')'))
            depth = std::max(0, depth - 1);
        else if (depth == 0 && token.kind == Kind::Word &&
                 (startsStatement(token) || is(token, "SELECT") || is(token, "WITH")) &&
                 !is(token, "UNION") && !is(token, "EXCEPT") && !is(token, "INTERSECT") && !is(token, "SET"))
            inside = is(token, "CREATE") || is(token, "ALTER") || is(token, "DROP");
        definition[i] = inside;
    }
    return definition;
}

// SQL Server's "+" joins texts and adds numbers; SQLite's only adds (texts become 0). Each chain
// of "+" and "-" at one level of an expression becomes nested brk_add calls, left to right, with
// "-" kept as it is: "a + b - c + d" -> "brk_add((brk_add(a, b) - c), d)". A chain ends at what
// binds less than "+": commas, comparisons, keywords (AND, WHEN, FROM ...) and its parentheses.
class AdditionWriter {
public:
    explicit AdditionWriter(const std::vector<Token>& tokens)
        : tokens_(tokens), definition_(definitionTokens(tokens)) {}

    QString range(std::size_t from, std::size_t to) const {
        QString text;
        std::size_t start = from;
        for (std::size_t i = from; i < to; ++i) {
            if (isSymbol(tokens_[i], u'(')) {
                i = std::min(matchingClose(tokens_, i), to - 1);
            } else if (endsAdditionChain(tokens_[i])) {
                text += segment(start, i) + tokens_[i].text;
                start = i + 1;
            }
        }
        return text + segment(start, to);
    }

private:
    // The tokens as written, with the parenthesised groups inside rewritten.
    QString plain(std::size_t from, std::size_t to) const {
        QString text;
        for (std::size_t i = from; i < to; ++i) {
            if (isSymbol(tokens_[i], u'(')) {
                const std::size_t close = matchingClose(tokens_, i);
                if (close >= to) {
                    text += tokens_[i].text;
                    continue;
                }
                text += u'(' + range(i + 1, close) + u')';
                i = close;
            } else {
                text += tokens_[i].text;
            }
        }
        return text;
    }

    // One operand of a chain without the blanks around it; a line comment that ends it keeps
    // its line break, or it would swallow what the rewrite writes after it.
    QString operand(std::size_t from, std::size_t to) const {
        QString text = plain(from, to).trimmed();
        std::size_t last = to;
        while (last > from && tokens_[last - 1].kind == Kind::Space)
            --last;
        if (last > from && tokens_[last - 1].kind == Kind::Comment && tokens_[last - 1].text.startsWith(u'-'))
            text += u'\n';
        return text;
    }

    QString segment(std::size_t from, std::size_t to) const {
        std::vector<std::size_t> operators; // binary "+" and "-" at this level
        bool anyPlus = false;
        std::size_t last = tokens_.size(); // the last solid token seen
        for (std::size_t i = from; i < to; ++i) {
            const Token& token = tokens_[i];
            if (isBlank(token))
                continue;
            if (definition_[i])
                return plain(from, to);
            if ((isSymbol(token, u'+') || isSymbol(token, u'-')) && last < tokens_.size() &&
                endsOperand(tokens_[last])) {
                operators.push_back(i);
                anyPlus = anyPlus || isSymbol(token, u'+');
                last = tokens_.size(); // a sign right after is unary
                continue;
            }
            if (isSymbol(token, u'(')) {
                const std::size_t close = matchingClose(tokens_, i);
                if (close >= to)
                    return plain(from, to);
                i = close;
                last = close;
                continue;
            }
            last = i;
        }
        if (!anyPlus)
            return plain(from, to);
        // Blanks around the chain stay outside it.
        std::size_t first = nextSolid(tokens_, from);
        std::size_t end = to;
        while (end > first && isBlank(tokens_[end - 1]))
            --end;
        QString chain = operand(first, operators[0]);
        for (std::size_t k = 0; k < operators.size(); ++k) {
            const std::size_t next = k + 1 < operators.size() ? operators[k + 1] : end;
            const QString operand = this->operand(operators[k] + 1, next);
            if (isSymbol(tokens_[operators[k]], u'+'))
                chain = QStringLiteral("brk_add(%1, %2)").arg(chain, operand);
            else
                chain = QStringLiteral("(%1 - %2)").arg(chain, operand);
        }
        return plain(from, first) + chain + plain(end, to);
    }

    const std::vector<Token>& tokens_;
    std::vector<bool> definition_;
};

} // namespace

QString unsupportedIdiom(const QString& sql) {
    return unsupportedConstruct(tokenize(sql));
}

QString rewriteSql(const QString& sql) {
    std::vector<Token> tokens = tokenize(sql);
    if (endsUnclosed(tokens))
        return sql;
    // Token rewrites first: the TOP rewrite copies text (TOP n PERCENT repeats the select).
    dropTableHints(tokens);
    dropOwners(tokens);
    rewriteFunctions(tokens);
    dropUnicodePrefixes(tokens);
    collateLiterals(tokens);
    rewriteTop(tokens, LimitStyle{});
    collateTextColumns(tokens);
    rewriteNames(tokens);
    // Text the rewrites above put in (a LIMIT clause, a function) is one token, passed over whole.
    return AdditionWriter(tokens).range(0, tokens.size());
}

} // namespace ado::sqlite
