/*
 * Splits T-SQL text into typed tokens and gives the rewriters index-based helpers to walk them.
 * tokenize consumes every character into exactly one token, so joining all token texts in order
 * gives back the input, comments and blanks included. The search helpers return tokens.size() when
 * they find nothing, so callers compare against the size before indexing. removeRange blanks
 * tokens in place rather than erasing them, so indexes a rewrite computed earlier stay valid while
 * it edits. endsUnclosed and unsupportedConstruct let a caller decide, before rewriting, to leave
 * a statement as written.
 */
#include "tsql_tokens.h"

namespace ado::tsql {

namespace {
bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

} // namespace

std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Returns the index just past the first closing character at or after from. With doubled set,
    // a pair such as '' is skipped as an escaped character, so 'it''s' closes at its last quote.
    // When nothing closes it, n is returned and the token runs to the end of the text, which
    // endsUnclosed later detects.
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
        // Any character no branch claims becomes a one-character Symbol, so "<>" or "<=" arrive as
        // two Symbol tokens.
        Kind kind = Kind::Symbol;
        if (c.isSpace()) {
            while (end < n && sql[end].isSpace())
                ++end;
            kind = Kind::Space;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The comment stops before the newline, so the newline itself becomes the following
            // Space token.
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
            // Only digits and dots are taken, so "1.5" is one Number, "1e5" is Number "1" plus
            // Word "e5", and ".5" is Symbol "." plus Number "5".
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
    // Called for every token against every keyword the rewriters look for: the words are ASCII,
    // so a letter-by-letter comparison folding A-Z settles it without a general string compare.
    if (token.kind != Kind::Word)
        return false;
    const QChar* letter = token.text.constData();
    const qsizetype size = token.text.size();
    qsizetype i = 0;
    for (; i < size && word[i] != '\0'; ++i) {
        const char16_t c = letter[i].unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
        const char w = word[i];
        const char16_t wordLower =
            (w >= 'A' && w <= 'Z') ? static_cast<char16_t>(w + 32) : static_cast<char16_t>(w);
        if (lower != wordLower)
            return false;
    }
    // Both ends must be reached together, so "TOP" does not match the word "TOPS". Only A-Z are
    // folded; any other letter must match exactly.
    return i == size && word[i] == '\0';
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
    // The "(" at open counts as depth one, so for "( a ( b ) c )" the last ")" is returned. Only
    // Symbol tokens count, so parentheses inside literals, quoted names or comments never affect
    // the depth.
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], u'('))
            ++depth;
        else if (isSymbol(tokens[i], u')') && --depth == 0)
            return i;
    }
    return tokens.size();
}

namespace {
// A token opened by `quote` is closed when its last character is a `quote` of its own (a doubled
// one inside stands for the character itself).
bool closedByDoubling(const QString& text, QChar quote) {
    // Starts at 1 to pass over the opening quote. Each doubled pair is skipped, and the first lone
    // quote must be the last character. In 'it''s' the pair at 3-4 is skipped and the lone quote
    // at 6 is last, so it is closed; 'abc'' ends on a pair and is not.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != quote)
            continue;
        if (i + 1 < text.size() && text[i + 1] == quote)
            ++i;
        else
            return i == text.size() - 1;
    }
    return false;
}
} // namespace

bool endsUnclosed(const std::vector<Token>& tokens) {
    // Only the last token is checked: tokenize runs an unclosed literal, name or comment to the
    // end of the text, so it is always the last token.
    if (tokens.empty())
        return false;
    const Token& last = tokens.back();
    const QString& text = last.text;
    switch (last.kind) {
    case Kind::Literal:
        return !closedByDoubling(text, u'\'');
    case Kind::Name:
        if (text.startsWith(u'"'))
            return !closedByDoubling(text, u'"');
        // A lone "[" (size 1) is unclosed; "[]" counts as closed.
        return text.startsWith(u'[') && (text.size() < 2 || !text.endsWith(u']'));
    case Kind::Comment:
        return text.startsWith(QStringLiteral("/*")) &&
               (text.size() < 4 || !text.endsWith(QStringLiteral("*/")));
    default:
        return false;
    }
}

std::vector<std::size_t> topLevel(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
    std::vector<std::size_t> found;
    int depth = 0;
    // Blanks at depth zero are reported too. A ")" with no "(" in the range sends the depth below
    // zero, and nothing after it is reported.
    for (std::size_t i = from; i < to && i < tokens.size(); ++i) {
        if (isSymbol(tokens[i], u'('))
            ++depth;
        else if (isSymbol(tokens[i], u')'))
            --depth;
        else if (depth == 0)
            found.push_back(i);
    }
    return found;
}

std::size_t previousSolid(const std::vector<Token>& tokens, std::size_t before) {
    while (before > 0) {
        --before;
        if (!isBlank(tokens[before]))
            return before;
    }
    // Returns tokens.size() rather than a negative value, so callers use the same "< size" check
    // as with nextSolid.
    return tokens.size();
}

void removeRange(std::vector<Token>& tokens, std::size_t from, std::size_t to) {
    // The range is inclusive and clamped to the vector. Empty Space tokens are what dropOwners
    // later erases after a ".".
    for (std::size_t i = from; i <= to && i < tokens.size(); ++i)
        tokens[i] = Token{Kind::Space, QString()};
}

bool endsAdditionChain(const Token& token) {
    static const char* const words[] = {
        "SELECT", "FROM",    "WHERE",  "AND",    "OR",     "NOT",       "IS",       "IN",
        "LIKE",   "BETWEEN", "ESCAPE", "AS",     "ON",     "JOIN",      "BY",       "GROUP",
        "ORDER",  "HAVING",  "ASC",    "DESC",   "CASE",   "WHEN",      "THEN",     "ELSE",
        "END",    "SET",     "VALUES", "INTO",   "UNION",  "ALL",       "DISTINCT", "LIMIT",
        "OFFSET", "EXISTS",  "INSERT", "UPDATE", "DELETE", "LEFT",      "RIGHT",    "INNER",
        "OUTER",  "CROSS",   "GLOB",   "TOP",    "EXCEPT", "INTERSECT", "WITH",     "RETURNING"};
    if (token.kind == Kind::Word) {
        for (const char* word : words)
            if (is(token, word))
                return true;
        return false;
    }
    // Symbols are matched one character at a time, so "<=" ends a chain at its "<". "(", ")", "+"
    // and "-" are left out.
    if (token.kind != Kind::Symbol || token.text.size() != 1)
        return false;
    return QStringLiteral(",;=<>!&|^").contains(token.text[0]);
}

bool endsOperand(const Token& token) {
    return token.kind == Kind::Word || token.kind == Kind::Name || token.kind == Kind::Number ||
           token.kind == Kind::Literal || isSymbol(token, u')');
}

bool startsStatement(const Token& token) {
    static const char* const words[] = {
        "INSERT", "UPDATE",  "DELETE",  "CREATE", "DROP", "ALTER", "BEGIN", "COMMIT", "ROLLBACK", "TRUNCATE",
        "EXEC",   "EXECUTE", "DECLARE", "PRINT",  "SET",  "GO",    "UNION", "EXCEPT", "INTERSECT"};
    for (const char* word : words)
        if (is(token, word))
            return true;
    return false;
}

// The index where the select that owns the token at from ends: the ")" closing its level, a ";",
// or the next statement at its level.
std::size_t endOfSelect(const std::vector<Token>& tokens, std::size_t from) {
    // A ")" met at depth zero closes the level that holds from. In "(SELECT a FROM t) x",
    // searching from inside returns the ")". ";" and statement words only count outside nested
    // parentheses.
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

QString unsupportedConstruct(const std::vector<Token>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // At the last token nextSolid returns the size, and hasNext stops every look-ahead below
        // from reading past the end.
        const std::size_t next = nextSolid(tokens, i + 1);
        const bool hasNext = next < tokens.size();
        if ((is(t, "CROSS") || is(t, "OUTER")) && hasNext && is(tokens[next], "APPLY"))
            return t.text.toUpper() + QStringLiteral(" APPLY");
        if (is(t, "PIVOT") || is(t, "UNPIVOT") || is(t, "MERGE"))
            return t.text.toUpper();
        if (is(t, "FOR") && hasNext && (is(tokens[next], "XML") || is(tokens[next], "JSON")))
            return QStringLiteral("FOR ") + tokens[next].text.toUpper();
        // FETCH is reported wherever it appears. OUTPUT is reported only before a word starting
        // INSERTED or DELETED; in "OUTPUT INSERTED.id" the tokenizer yields the word "INSERTED",
        // then ".", then "id".
        if (is(t, "FETCH") ||
            (is(t, "OUTPUT") && hasNext && tokens[next].kind == Kind::Word &&
             (tokens[next].text.startsWith(QLatin1String("INSERTED"), Qt::CaseInsensitive) ||
              tokens[next].text.startsWith(QLatin1String("DELETED"), Qt::CaseInsensitive))))
            return t.text.toUpper();
        // Any @ word other than these two is reported, including other @@ names.
        if (t.kind == Kind::Word && t.text.startsWith(u'@') && !is(t, "@@IDENTITY") && !is(t, "@@ROWCOUNT"))
            return QStringLiteral("the variable ") + t.text;
        // The two symbols must be adjacent tokens (next == i + 1), so "a *= b" is reported but "a
        // * = b" is not.
        if ((isSymbol(t, u'*') && hasNext && next == i + 1 && isSymbol(tokens[next], u'=')) ||
            (isSymbol(t, u'=') && hasNext && next == i + 1 && isSymbol(tokens[next], u'*')))
            return QStringLiteral("the old outer join ") + t.text + tokens[next].text;
    }
    return QString();
}

} // namespace ado::tsql
