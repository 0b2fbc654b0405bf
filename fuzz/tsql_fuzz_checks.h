#pragma once

// What the fuzz targets of the T-SQL tokenizer and rewriters check on every input: the tokens give
// back the text they came from, and every string literal of a statement reaches its rewrite with
// its contents unchanged. A failed check stops the run (libFuzzer keeps the input).

#include "ado/tsql/tsql_rewrites.h"
#include "ado/tsql/tsql_tokens.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tsql_fuzz {

// The input as the program's statements are: UTF-8 text.
inline QString textOf(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

[[noreturn]] inline void fail(const char* what, const QString& input, const QString& output) {
    std::fprintf(stderr, "%s\ninput:  %s\noutput: %s\n", what, input.toUtf8().constData(),
                 output.toUtf8().constData());
    std::abort();
}

// A literal token is closed when its quotes pair up: the opening one, the doubled ones inside and
// the closing one. The last token of a text can be a literal that never closes.
inline bool isClosedLiteral(const ado::tsql::Token& token) {
    return token.kind == ado::tsql::Kind::Literal && token.text.size() >= 2 &&
           token.text.count(u'\'') % 2 == 0;
}

inline std::vector<QString> closedLiterals(const std::vector<ado::tsql::Token>& tokens) {
    std::vector<QString> literals;
    for (const ado::tsql::Token& token : tokens)
        if (isClosedLiteral(token))
            literals.push_back(token.text);
    return literals;
}

// How a rewrite may treat a LIKE pattern written as a literal: pass it on, or translate it (with
// its ESCAPE character) into a pattern of the database's own.
enum class LikePatterns { Kept, Translated };

// The literals of a statement that carry data: those of the table hints, which every rewrite
// drops whole ("WITH (INDEX('x'))"), are not among them; nor, where they are translated, the
// patterns of LIKE and their ESCAPE characters.
inline std::vector<QString> dataLiterals(const QString& sql, LikePatterns patterns) {
    std::vector<ado::tsql::Token> tokens = ado::tsql::tokenize(sql);
    ado::tsql::dropTableHints(tokens);
    ado::tsql::dropUnicodePrefixes(tokens);
    if (patterns == LikePatterns::Translated) {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (!isClosedLiteral(tokens[i]) || i == 0)
                continue;
            const std::size_t before = ado::tsql::previousSolid(tokens, i);
            if (before < tokens.size() &&
                (ado::tsql::is(tokens[before], "LIKE") || ado::tsql::is(tokens[before], "ESCAPE")))
                tokens[i].kind = ado::tsql::Kind::Space;
        }
    }
    return closedLiterals(tokens);
}

// How a rewrite may change a literal's contents: not at all, or (where the database counts the
// trailing blanks SQL Server ignores in a comparison) by dropping its trailing blanks.
enum class Blanks { Kept, MayBeTrimmed };

inline QString withoutTrailingBlanks(const QString& literal) {
    qsizetype end = literal.size() - 1;
    while (end > 1 && literal[end - 1] == u' ')
        --end;
    return literal.left(end) + u'\'';
}

// A literal written inside another one, as the text of a type name that a rewrite passes as a
// text argument: its apostrophes doubled once more.
inline bool holdsQuoted(const QString& outer, const QString& literal) {
    QString quoted = literal;
    quoted.replace(u'\'', QStringLiteral("''"));
    return outer.size() > quoted.size() && outer.contains(quoted);
}

// Every closed literal of the input that carries data is found among the literals of the output,
// each once (a rewrite adds literals of its own, such as a type name or a date picture, but loses
// none; moving a TOP's count to the end may change their order).
inline void checkLiteralsKept(const QString& input, const QString& output, Blanks blanks,
                              LikePatterns patterns = LikePatterns::Kept) {
    const std::vector<QString> before = dataLiterals(input, patterns);
    const std::vector<QString> after = closedLiterals(ado::tsql::tokenize(output));
    std::vector<bool> taken(after.size(), false);
    const auto kept = [&](const QString& literal, const QString& candidate) {
        return candidate == literal || holdsQuoted(candidate, literal) ||
               (blanks == Blanks::MayBeTrimmed && candidate == withoutTrailingBlanks(literal));
    };
    for (const QString& literal : before) {
        std::size_t found = 0;
        while (found < after.size() && (taken[found] || !kept(literal, after[found])))
            ++found;
        if (found < after.size()) {
            taken[found] = after[found] == literal || after[found] == withoutTrailingBlanks(literal);
            continue;
        }
        // Several literals may be written inside one (a type name passed as text).
        const bool inside = std::any_of(after.begin(), after.end(),
                                        [&](const QString& outer) { return holdsQuoted(outer, literal); });
        if (!inside)
            fail(qPrintable(QStringLiteral("literal lost or changed: ") + literal), input, output);
    }
}

} // namespace tsql_fuzz
