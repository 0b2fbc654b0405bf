#pragma once

#include <QString>

#include <vector>

namespace ado::sqlite {

// A LIKE pattern as SQL Server reads it: "%" any run of characters, "_" one character, "[abc]",
// "[a-c]" and "[^abc]" one character of (or not of) a set, and an optional escape character.
// Letters match without regard to case for every letter and with regard to accents; trailing
// blanks of the matched text are ignored ("B   " LIKE "B"), those of the pattern are not.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern, QChar escape = QChar());
    bool matches(const QString& text) const;

private:
    struct Element {
        enum class Kind { Any, One, Literal, Set } kind;
        QString set;                                 // Literal: the character; Set: single characters
        std::vector<std::pair<QChar, QChar>> ranges; // Set: ranges a-c
        bool negated = false;
    };
    bool matchFrom(std::size_t element, const QString& text, qsizetype at) const;
    bool matchesOne(const Element& element, QChar c) const;

    std::vector<Element> elements_;
};

} // namespace ado::sqlite
