#pragma once

#include <QString>

#include <vector>

namespace ado::sqlite {

// A LIKE pattern as SQL Server reads it: "%" any run of characters, "_" one character, "[abc]",
// "[a-c]" and "[^abc]" one character of (or not of) a set, and an optional escape character.
// Letters match without regard to case for every letter and with regard to accents; trailing
// blanks of the matched text are ignored ("B   " LIKE "B": once the pattern is used up, only blanks
// may follow), those of the pattern are not ("B" LIKE "B " is false).
class LikePattern {
public:
    struct Element {
        enum class Kind { Any, One, Literal, Set } kind;
        QString set;                                 // Literal: the character; Set: single characters
        std::vector<std::pair<QChar, QChar>> ranges; // Set: ranges a-c
        bool negated = false;
    };

    explicit LikePattern(const QString& pattern, QChar escape = QChar());
    bool matches(const QString& text) const;

    // The pattern as read, for a database whose own matching is written from it.
    const std::vector<Element>& elements() const { return elements_; }
    // Whether one character matches one element (not Any): a set's ranges in the text order.
    static bool matchesOne(const Element& element, QChar c);

private:
    bool matchFrom(std::size_t element, const QString& text, qsizetype at) const;

    std::vector<Element> elements_;
};

} // namespace ado::sqlite
