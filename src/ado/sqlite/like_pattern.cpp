/*
 * Compiles a LIKE pattern once into a list of elements and matches text against it by walking that
 * list. The constructor reads the pattern left to right and turns escapes, wildcards and bracket
 * sets into elements. matches starts matchFrom at the first element and the first character, and
 * matchFrom recurses only at a "%" to try each split of the remaining text. Letters are compared
 * through sameLetter and set ranges through compareText.
 */
#include "like_pattern.h"

#include "text_collation.h"

namespace ado::sqlite {

namespace {
// Case folding keeps accents, so "A" matches "a" but "é" does not match "e".
bool sameLetter(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}
} // namespace

LikePattern::LikePattern(const QString& pattern, QChar escape) {
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        // An escape counts only when a character follows it: with escape '\', "a\%" gives the
        // literals "a" and "%". A trailing escape character falls through to the other branches.
        if (!escape.isNull() && c == escape && i + 1 < n) {
            elements_.push_back(Element{Element::Kind::Literal, QString(pattern[++i]), {}, false});
        } else if (c == u'%') {
            // A run of "%" becomes one Any, so "a%%b" reads as "a%b" and matchFrom does not
            // recurse once per sign.
            if (elements_.empty() || elements_.back().kind != Element::Kind::Any)
                elements_.push_back(Element{Element::Kind::Any, {}, {}, false});
        } else if (c == u'_') {
            elements_.push_back(Element{Element::Kind::One, {}, {}, false});
        } else if (c == u'[' && pattern.indexOf(u']', i + 2) > i) {
            // "[]" and "[" without a closing bracket are plain characters; "]" right after "[" or
            // "[^" belongs to the set.
            Element set{Element::Kind::Set, {}, {}, false};
            // For "[a-c]" the '-' check takes the range a to c and skips to the closing bracket.
            // In "[a-]" the character after '-' is ']', so '-' joins the set as a plain character.
            // "[]a]" is a set of ']' and 'a'.
            qsizetype j = i + 1;
            if (j < n && pattern[j] == u'^') {
                set.negated = true;
                ++j;
            }
            const qsizetype first = j;
            for (; j < n && (pattern[j] != u']' || j == first); ++j) {
                if (j + 2 < n && pattern[j + 1] == u'-' && pattern[j + 2] != u']')
                    set.ranges.emplace_back(pattern[j], pattern[j + 2]), j += 2;
                else
                    set.set += pattern[j];
            }
            // Reached when the only ']' after "[" was taken into the set: "[^]" reads as the three
            // literals "[", "^" and "]".
            if (j >= n) {
                elements_.push_back(Element{Element::Kind::Literal, QString(c), {}, false});
                continue;
            }
            elements_.push_back(std::move(set));
            // The loop's own increment then steps past the closing bracket.
            i = j;
        } else {
            elements_.push_back(Element{Element::Kind::Literal, QString(c), {}, false});
        }
    }
}

bool LikePattern::matchesOne(const Element& element, QChar c) {
    switch (element.kind) {
    case Element::Kind::One:
        return true;
    case Element::Kind::Literal:
        return sameLetter(element.set[0], c);
    case Element::Kind::Set: {
        bool in = false;
        for (const QChar s : element.set)
            in = in || sameLetter(s, c);
        const QString one(c);
        for (const auto& [low, high] : element.ranges)
            in = in || (compareText(one, QString(low)) >= 0 && compareText(one, QString(high)) <= 0);
        // A negated set flips the result: "[^abc]" matches 'd' and not 'b'.
        return in != element.negated;
    }
    case Element::Kind::Any:
        break;
    }
    // Any never matches a single character here, because matchFrom handles it before calling.
    return false;
}

bool LikePattern::matchFrom(std::size_t element, const QString& text, qsizetype at) const {
    for (; element < elements_.size(); ++element) {
        const Element& e = elements_[element];
        // A trailing "%" accepts all the rest. Otherwise each start position is tried, up to the
        // end of the text, so "%" may match nothing. "a%c" against "abc": after 'a', start 1 fails
        // on 'b', and start 2 matches 'c'.
        if (e.kind == Element::Kind::Any) {
            if (element + 1 == elements_.size())
                return true;
            for (qsizetype from = at; from <= text.size(); ++from)
                if (matchFrom(element + 1, text, from))
                    return true;
            return false;
        }
        // Text shorter than the pattern fails here.
        if (at >= text.size() || !matchesOne(e, text[at]))
            return false;
        ++at;
    }
    // The text's trailing blanks do not count.
    for (; at < text.size(); ++at)
        if (text[at] != u' ')
            return false;
    return true;
}

bool LikePattern::matches(const QString& text) const {
    return matchFrom(0, text, 0);
}

} // namespace ado::sqlite
