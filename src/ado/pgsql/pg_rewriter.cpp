#include "pg_rewriter.h"

#include "pg_like.h"

#include "../tsql/tsql_rewrites.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace ado::pgsql {

namespace {

using namespace ado::tsql;

// ICU's root collation: deterministic, so LIKE and substring searches are allowed under it, and
// its lower() folds every letter whatever the database's locale.
const QString foldingCollation = QStringLiteral(" COLLATE \"und-x-icu\"");

// One token for rewritten text: later passes go over it whole.
Token piece(const QString& text) {
    return Token{Kind::Symbol, text};
}

// Replaces the tokens from..to (inclusive) by one piece of text.
void replaceRange(std::vector<Token>& tokens, std::size_t from, std::size_t to, const QString& text) {
    removeRange(tokens, from, to);
    tokens[from] = piece(text);
}

bool isPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// [Name] and "Name" of T-SQL name the same thing whatever their letter case, as unquoted names
// do in PostgreSQL once it folds them: a plain name loses its quotes, another is folded and
// quoted. A column alias keeps the letter case it was written with, since it titles the column.
void unquoteNames(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        if (token.kind != Kind::Name || token.text.size() < 2)
            continue;
        QString name = token.text.mid(1, token.text.size() - 2);
        if (token.text.startsWith(u'"'))
            name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        const std::size_t before = previousSolid(tokens, i);
        const bool alias = before < tokens.size() && is(tokens[before], "AS");
        if (!alias && isPlainName(name)) {
            token.text = name;
            continue;
        }
        if (!alias)
            name = name.toLower();
        token.text = u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
}

// The text of each top-level argument of the call whose "(" is at open.
std::vector<QString> arguments(const std::vector<Token>& tokens, std::size_t open, std::size_t close) {
    std::vector<QString> found;
    std::size_t start = open + 1;
    for (const std::size_t k : topLevel(tokens, open + 1, close)) {
        if (isSymbol(tokens[k], u',')) {
            found.push_back(joined(tokens, start, k).trimmed());
            start = k + 1;
        }
    }
    found.push_back(joined(tokens, start, close).trimmed());
    return found;
}

// PostgreSQL's name for a SQL Server type, its size kept.
QString typeFor(const QString& sqlServerType) {
    const QString type = sqlServerType.simplified();
    const qsizetype open = type.indexOf(u'(');
    const QString base = (open < 0 ? type : type.left(open)).trimmed().toLower();
    const QString size = open < 0 ? QString() : type.mid(open).remove(u' ');
    if (base == u"nvarchar" || base == u"varchar" || base == u"nchar" || base == u"char" ||
        base == u"character") {
        if (size.compare(QLatin1String("(max)"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("text");
        return (base.endsWith(QLatin1String("varchar")) ? QStringLiteral("varchar")
                                                        : QStringLiteral("char")) +
               size;
    }
    if (base == u"ntext" || base == u"text")
        return QStringLiteral("text");
    if (base == u"int" || base == u"integer")
        return QStringLiteral("integer");
    if (base == u"tinyint" || base == u"smallint")
        return QStringLiteral("smallint");
    if (base == u"bigint")
        return QStringLiteral("bigint");
    if (base == u"bit")
        return QStringLiteral("smallint");
    if (base == u"datetime" || base == u"smalldatetime" || base == u"datetime2")
        return QStringLiteral("timestamp");
    if (base == u"money" || base == u"smallmoney")
        return QStringLiteral("numeric(19,4)");
    if (base == u"float")
        return QStringLiteral("double precision");
    if (base == u"uniqueidentifier")
        return QStringLiteral("uuid");
    return type;
}

bool isTextType(const QString& postgresType) {
    return postgresType.startsWith(QLatin1String("varchar")) ||
           postgresType.startsWith(QLatin1String("char")) || postgresType == u"text";
}

// to_char's picture for a date style of CONVERT; empty for a style that is not a date's.
QString datePicture(const QString& style) {
    static const struct {
        int style;
        const char* picture;
    } styles[] = {{1, "MM/DD/YY"},
                  {101, "MM/DD/YYYY"},
                  {3, "DD/MM/YY"},
                  {103, "DD/MM/YYYY"},
                  {4, "DD.MM.YY"},
                  {104, "DD.MM.YYYY"},
                  {5, "DD-MM-YY"},
                  {105, "DD-MM-YYYY"},
                  {8, "HH24:MI:SS"},
                  {108, "HH24:MI:SS"},
                  {11, "YY/MM/DD"},
                  {111, "YYYY/MM/DD"},
                  {12, "YYMMDD"},
                  {112, "YYYYMMDD"},
                  {20, "YYYY-MM-DD HH24:MI:SS"},
                  {120, "YYYY-MM-DD HH24:MI:SS"},
                  {21, "YYYY-MM-DD HH24:MI:SS.MS"},
                  {121, "YYYY-MM-DD HH24:MI:SS.MS"},
                  {23, "YYYY-MM-DD"}};
    bool number = false;
    const int wanted = style.trimmed().toInt(&number);
    if (!number)
        return {};
    for (const auto& known : styles)
        if (known.style == wanted)
            return QLatin1String(known.picture);
    return {};
}

// A type is written with words, numbers, blanks and "(", ")" or ",". Anything else (a text, a
// comment, an operator) is no type: rewritten, a comment would lose its line's end and hide the
// rest of the statement.
bool isPlainType(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (!(t.kind == Kind::Word || t.kind == Kind::Number || t.kind == Kind::Space || isSymbol(t, u'(') ||
              isSymbol(t, u')') || isSymbol(t, u',')))
            return false;
    }
    return true;
}

// CONVERT(type, value[, style]) and CAST(value AS type).
QString conversion(bool isCast, const std::vector<Token>& tokens, std::size_t open, std::size_t close) {
    if (isCast) {
        // The last top-level AS separates the value from the type.
        std::size_t separator = tokens.size();
        for (const std::size_t k : topLevel(tokens, open + 1, close))
            if (is(tokens[k], "AS"))
                separator = k;
        // What is no type leaves the call as written, its text untouched.
        if (separator == tokens.size() || !isPlainType(tokens, separator + 1, close))
            return {};
        return QStringLiteral("CAST(%1 AS %2)")
            .arg(joined(tokens, open + 1, separator).trimmed(),
                 typeFor(joined(tokens, separator + 1, close)));
    }
    const std::vector<QString> parts = arguments(tokens, open, close);
    // A style is a number. One written as an expression, or arguments beyond the style, cannot be
    // translated: the call is left as written, and the server refuses it, rather than losing them.
    bool numberedStyle = parts.size() == 2;
    if (parts.size() == 3)
        parts[2].trimmed().toInt(&numberedStyle);
    const std::vector<std::size_t> level = topLevel(tokens, open + 1, close);
    const auto comma =
        std::find_if(level.begin(), level.end(), [&](std::size_t k) { return isSymbol(tokens[k], u','); });
    if (parts.size() < 2 || !numberedStyle || comma == level.end() || !isPlainType(tokens, open + 1, *comma))
        return {};
    const QString type = typeFor(parts[0]);
    const QString picture = parts.size() > 2 ? datePicture(parts[2]) : QString();
    if (picture.isEmpty())
        return QStringLiteral("CAST(%1 AS %2)").arg(parts[1], type);
    if (isTextType(type))
        return QStringLiteral("CAST(to_char(%1, '%2') AS %3)").arg(parts[1], picture, type);
    return QStringLiteral("CAST(to_timestamp(%1, '%2') AS %3)").arg(parts[1], picture, type);
}

// SQL Server finds a text inside another without regard to letter case (the server's
// collation); PostgreSQL 15 refuses substring searches under a nondeterministic collation, so
// both sides are folded under a deterministic one.
QString textPosition(const std::vector<QString>& parts) {
    const QString folded = QStringLiteral("lower((%1)") + foldingCollation + u')';
    const QString sought = folded.arg(parts[0]);
    if (parts.size() < 3)
        return QStringLiteral("strpos(%1, %2)").arg(folded.arg(parts[1]), sought);
    // From a starting position: found after it, counted from the whole text's start.
    const QString start = QStringLiteral("greatest(%1, 1)").arg(parts[2]);
    const QString found =
        QStringLiteral("strpos(substr(%1, %2), %3)").arg(folded.arg(parts[1]), start, sought);
    return QStringLiteral("(CASE WHEN %1 > 0 THEN %1 + %2 - 1 ELSE 0 END)").arg(found, start);
}

// Calls, the innermost first, so that an outer call is written from rewritten arguments.
void rewriteFunctions(std::vector<Token>& tokens) {
    for (std::size_t i = tokens.size(); i-- > 0;) {
        if (tokens[i].kind != Kind::Word || (i > 0 && isSymbol(tokens[i - 1], u'.')))
            continue;
        const std::size_t open = nextSolid(tokens, i + 1);
        if (open >= tokens.size() || !isSymbol(tokens[open], u'('))
            continue;
        const std::size_t close = matchingClose(tokens, open);
        if (close >= tokens.size())
            continue;
        const bool empty = nextSolid(tokens, open + 1) == close;
        if (is(tokens[i], "ISNULL")) {
            tokens[i].text = QStringLiteral("COALESCE");
        } else if (is(tokens[i], "REPLICATE")) {
            tokens[i].text = QStringLiteral("repeat");
        } else if (is(tokens[i], "GETDATE") && empty) {
            replaceRange(tokens, i, close, QStringLiteral("LOCALTIMESTAMP"));
        } else if (is(tokens[i], "SCOPE_IDENTITY") && empty) {
            replaceRange(tokens, i, close, QStringLiteral("lastval()"));
        } else if (is(tokens[i], "LEN")) {
            // SQL Server's LEN leaves trailing blanks out, and takes numbers too.
            replaceRange(
                tokens, i, close,
                QStringLiteral("length(rtrim(CAST(%1 AS text)))").arg(joined(tokens, open + 1, close)));
        } else if (is(tokens[i], "CHARINDEX")) {
            const std::vector<QString> parts = arguments(tokens, open, close);
            if (parts.size() == 2 || parts.size() == 3)
                replaceRange(tokens, i, close, textPosition(parts));
        } else if (is(tokens[i], "CONVERT") || is(tokens[i], "CAST")) {
            const QString text = conversion(is(tokens[i], "CAST"), tokens, open, close);
            if (!text.isEmpty())
                replaceRange(tokens, i, close, text);
        }
    }
    for (Token& token : tokens)
        if (is(token, "@@IDENTITY"))
            token.text = QStringLiteral("lastval()");
}

// SQL Server's "+" joins texts; PostgreSQL's only adds. A chain of "+" at one level of an
// expression joins texts when one of its operands is a text literal and none is a number.
// Chains of columns alone keep "+": their types are not known here.
void joinTexts(std::vector<Token>& tokens, std::size_t from, std::size_t to) {
    std::vector<std::size_t> pluses;
    bool text = false;
    bool number = false;
    std::size_t last = tokens.size();
    const auto endChain = [&] {
        if (text && !number)
            for (std::size_t at : pluses)
                tokens[at].text = QStringLiteral("||");
        pluses.clear();
        text = number = false;
        last = tokens.size();
    };
    for (std::size_t i = from; i < to; ++i) {
        const Token& token = tokens[i];
        if (isBlank(token))
            continue;
        if (isSymbol(token, u'(')) {
            const std::size_t close = std::min(matchingClose(tokens, i), to);
            joinTexts(tokens, i + 1, close);
            i = close;
            last = close;
            continue;
        }
        if (endsAdditionChain(token)) {
            endChain();
            continue;
        }
        if (isSymbol(token, u'+') && last < tokens.size() && endsOperand(tokens[last])) {
            pluses.push_back(i);
            last = tokens.size();
            continue;
        }
        text = text || token.kind == Kind::Literal;
        number = number || token.kind == Kind::Number;
        last = i;
    }
    endChain();
}

// The token where the operand that starts at from ends (a call or a group ends at its ")").
std::size_t endOfOperand(const std::vector<Token>& tokens, std::size_t from) {
    if (isSymbol(tokens[from], u'('))
        return matchingClose(tokens, from);
    const std::size_t next = nextSolid(tokens, from + 1);
    if (next < tokens.size() && isSymbol(tokens[next], u'(') &&
        (tokens[from].kind == Kind::Word || tokens[from].kind == Kind::Name))
        return matchingClose(tokens, next);
    return from;
}

// The token where the pattern of a LIKE that starts at from ends: one operand, or a chain of them
// joined by "+" or "||".
std::size_t endOfPattern(const std::vector<Token>& tokens, std::size_t from) {
    std::size_t end = endOfOperand(tokens, from);
    while (end < tokens.size()) {
        const std::size_t join = nextSolid(tokens, end + 1);
        if (join >= tokens.size() || !(isSymbol(tokens[join], u'+') || tokens[join].text == u"||"))
            break;
        const std::size_t next = nextSolid(tokens, join + 1);
        if (next >= tokens.size())
            break;
        end = endOfOperand(tokens, next);
    }
    return end;
}

// The text a literal token holds.
QString literalText(const Token& literal) {
    return literal.text.mid(1, literal.text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString quotedLiteral(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// LIKE matches as the server's does. A pattern written as a literal becomes a regular expression
// ("~*", blind to letter case): SQL Server's character sets "[a-c]" and "[^...]", no escape
// character but the one the statement names, trailing blanks of the text ignored. Any other
// pattern (a column, a joined text) is only known when the statement runs: ILIKE, blind to letter
// case, with no escape character unless one is named; its "[...]" stay plain characters. Both
// under a deterministic collation (the pattern's explicit collation decides for both sides).
void rewriteLike(std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!is(tokens[i], "LIKE"))
            continue;
        const std::size_t pattern = nextSolid(tokens, i + 1);
        if (pattern >= tokens.size())
            continue;
        const std::size_t end = endOfPattern(tokens, pattern);
        if (end >= tokens.size())
            continue;
        const std::size_t escapeWord = nextSolid(tokens, end + 1);
        const bool named = escapeWord < tokens.size() && is(tokens[escapeWord], "ESCAPE");
        const std::size_t escape = named ? nextSolid(tokens, escapeWord + 1) : tokens.size();
        const bool literalEscape = escape < tokens.size() && tokens[escape].kind == Kind::Literal &&
                                   literalText(tokens[escape]).size() == 1;
        if (tokens[pattern].kind == Kind::Literal && end == pattern && (!named || literalEscape)) {
            const QString regex =
                likeAsRegex(literalText(tokens[pattern]), named ? literalText(tokens[escape])[0] : QChar());
            const std::size_t before = previousSolid(tokens, i);
            const bool negated = before < tokens.size() && is(tokens[before], "NOT");
            if (negated)
                removeRange(tokens, before, before);
            tokens[i].text = negated ? QStringLiteral("!~*") : QStringLiteral("~*");
            tokens[pattern] = piece(quotedLiteral(regex) + foldingCollation);
            if (named)
                removeRange(tokens, escapeWord, escape);
            continue;
        }
        tokens[i].text = QStringLiteral("ILIKE");
        // A blank after the added words when the pattern touches what follows ("LIKE x'a'"), or
        // the escape's quotes would join the next literal into one.
        std::size_t after = end + 1;
        while (after < tokens.size() && tokens[after].text.isEmpty()) // a dropped N prefix
            ++after;
        const bool touches = after < tokens.size() && !tokens[after].text.front().isSpace();
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(end + 1),
                      piece(foldingCollation + (named ? QString() : QStringLiteral(" ESCAPE ''")) +
                            (touches ? QStringLiteral(" ") : QString())));
    }
}

bool isComparison(const Token& token) {
    return isSymbol(token, u'=') || isSymbol(token, u'<') || isSymbol(token, u'>') || is(token, "IN");
}

// SQL Server compares texts without their trailing blanks; a varchar column under the text
// collation counts them. A literal compared in a condition (WHERE, ON, HAVING, WHEN) loses them;
// one written by SET or VALUES keeps them.
void trimComparedLiterals(std::vector<Token>& tokens) {
    bool condition = false;
    std::vector<bool> inList; // per open parenthesis: whether it is an IN list of a condition
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        if (is(token, "WHERE") || is(token, "ON") || is(token, "HAVING") || is(token, "WHEN")) {
            condition = true;
        } else if (is(token, "SET") || is(token, "VALUES") || is(token, "SELECT") || is(token, "THEN") ||
                   startsStatement(token)) {
            condition = false;
        } else if (isSymbol(token, u'(')) {
            const std::size_t before = previousSolid(tokens, i);
            inList.push_back(condition && before < tokens.size() && is(tokens[before], "IN"));
        } else if (isSymbol(token, u')')) {
            if (!inList.empty())
                inList.pop_back();
        } else if (token.kind == Kind::Literal && token.text.endsWith(QLatin1String(" '"))) {
            const std::size_t before = previousSolid(tokens, i);
            const std::size_t after = nextSolid(tokens, i + 1);
            const bool compared = (!inList.empty() && inList.back()) ||
                                  (condition && ((before < tokens.size() && isComparison(tokens[before])) ||
                                                 (after < tokens.size() && isComparison(tokens[after]))));
            if (!compared)
                continue;
            qsizetype end = token.text.size() - 1;
            while (end > 1 && token.text[end - 1] == u' ')
                --end;
            token.text = token.text.left(end) + u'\'';
        }
    }
}

// SQL Server runs "INSERT ... UPDATE ..." as two statements; PostgreSQL wants ";" between them.
void separateStatements(std::vector<Token>& tokens) {
    int depth = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], u'(')) {
            ++depth;
            continue;
        }
        if (isSymbol(tokens[i], u')')) {
            --depth;
            continue;
        }
        if (depth != 0 || !(is(tokens[i], "INSERT") || is(tokens[i], "UPDATE") || is(tokens[i], "DELETE")))
            continue;
        const std::size_t before = previousSolid(tokens, i);
        if (before >= tokens.size())
            continue;
        const Token& previous = tokens[before];
        static const char* const joined[] = {"ON",   "FOR",     "OF",    "OR",    "DO",
                                             "THEN", "INSTEAD", "AFTER", "BEFORE"};
        bool partOfStatement = isSymbol(previous, u';') || isSymbol(previous, u',');
        for (const char* word : joined)
            partOfStatement = partOfStatement || is(previous, word);
        if (!partOfStatement)
            tokens[before].text += u';';
    }
}

} // namespace

QString rewriteSql(const QString& sql) {
    std::vector<Token> tokens = tokenize(sql);
    if (endsUnclosed(tokens))
        return sql;
    dropTableHints(tokens);
    dropOwners(tokens);
    dropUnicodePrefixes(tokens);
    unquoteNames(tokens);
    trimComparedLiterals(tokens);
    joinTexts(tokens, 0, tokens.size());
    rewriteLike(tokens);
    rewriteFunctions(tokens);
    rewriteTop(tokens, LimitStyle{QStringLiteral("brk_top")});
    separateStatements(tokens);
    return joined(tokens, 0, tokens.size());
}

QStringList namesAsWritten(const QString& sql, const QStringList& names,
                           const std::function<QString(qsizetype)>& unwritten) {
    const std::vector<Token> tokens = tokenize(sql);
    QStringList spelled = names;
    for (qsizetype i = 0; i < spelled.size(); ++i) {
        QString& name = spelled[i];
        bool written = false;
        for (const Token& token : tokens) {
            const QString text = token.kind == Kind::Name && token.text.size() >= 2
                                     ? token.text.mid(1, token.text.size() - 2)
                                     : (token.kind == Kind::Word ? token.text : QString());
            if (!text.isEmpty() && text.compare(name, Qt::CaseInsensitive) == 0) {
                name = text;
                written = true;
                break;
            }
        }
        if (!written && unwritten)
            name = unwritten(i);
    }
    return spelled;
}

} // namespace ado::pgsql
