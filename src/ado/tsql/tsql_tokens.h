#pragma once

// T-SQL text as tokens: the parsing that every rewrite of the program's SQL Server statements
// for another database shares. It knows T-SQL's literals, quoted and bracketed names and
// comments, and nothing of the database the text is rewritten for.

#include <QString>

#include <vector>

namespace ado::tsql {

enum class Kind { Space, Comment, Literal, Name, Word, Number, Symbol };

struct Token {
    Kind kind;
    QString text;
};

std::vector<Token> tokenize(const QString& sql);

// The word (any letter case), the one-character symbol, blanks and comments.
bool is(const Token& token, const char* word);
bool isSymbol(const Token& token, char16_t symbol);
bool isBlank(const Token& token);

// Index of the next token that is not blank, or tokens.size().
std::size_t nextSolid(const std::vector<Token>& tokens, std::size_t from);
// Index of the last token before "before" that is not blank, or tokens.size() when none.
std::size_t previousSolid(const std::vector<Token>& tokens, std::size_t before);
// Index of the ")" that closes the "(" at open, or tokens.size().
std::size_t matchingClose(const std::vector<Token>& tokens, std::size_t open);
// Whether the statement ends inside a text, a quoted name or a block comment that is never
// closed: whatever a rewrite put after it would be read as part of it. The rewriters leave such
// a statement as written, for the database to refuse.
bool endsUnclosed(const std::vector<Token>& tokens);
// The indexes of the tokens from..to (exclusive) that stand outside every parenthesis opened in
// that range (the parentheses themselves left out), in order: where a statement or a call's
// arguments are split at their own level.
std::vector<std::size_t> topLevel(const std::vector<Token>& tokens, std::size_t from, std::size_t to);
// Blanks the tokens from..to (inclusive), keeping the positions.
void removeRange(std::vector<Token>& tokens, std::size_t from, std::size_t to);
// The text of the tokens from..to (exclusive).
QString joined(const std::vector<Token>& tokens, std::size_t from, std::size_t to);

// What ends a chain of "+" and "-" in an expression: what binds less than "+" (commas,
// comparisons, keywords such as AND, WHEN, FROM).
bool endsAdditionChain(const Token& token);
// Whether the token can end an operand, so that a "+" or "-" after it is binary.
bool endsOperand(const Token& token);

// Words that start a statement of a batch (SQL Server needs no ";" between them) or a branch of a
// compound select.
bool startsStatement(const Token& token);
// The index where the select that owns the token at from ends: the ")" closing its level, a ";",
// the next statement at its level or the next branch of a compound select.
std::size_t endOfSelect(const std::vector<Token>& tokens, std::size_t from);

// The first T-SQL construct of the text that has no rewrite ("CROSS APPLY", "PIVOT", "FOR XML",
// a variable "@x" ...), empty when there is none.
QString unsupportedConstruct(const std::vector<Token>& tokens);

} // namespace ado::tsql
