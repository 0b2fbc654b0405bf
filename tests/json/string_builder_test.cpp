/*
 * Tests cStringBuilder, a text buffer that starts with no capacity and grows in whole chunks of
 * ChunkSize characters, 8192 by default. Cases check how many chunks appends need and how
 * replacing and clearing the content work. They also cover the 0-based Insert and Remove with
 * their range errors, the 1-based Find with exact or case-insensitive comparison, HeapMinimize
 * giving chunks back, and limits on chunk and text sizes. Finally they check that copies do not
 * share content. Errors are compared as platform::RuntimeError numbers.
 */
#include "json/string_builder.h"

#include "platform/runtime_error.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>

using json::cStringBuilder;

namespace {

// Returns the RuntimeError number, or 0 when the action throws nothing.
long errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::RuntimeError& error) {
        return error.Number;
    }
    return 0;
}

// A builder with the default 8192 chunk holding text, so a short content has a capacity of 8192.
cStringBuilder builderWith(const QString& text) {
    cStringBuilder builder;
    builder.Append(text);
    return builder;
}

} // namespace

// A new builder owns no buffer: Capacity stays 0 until the first append.
TEST(cStringBuilder, StartsEmptyWithNoBuffer) {
    const cStringBuilder builder;
    EXPECT_EQ(builder.Length(), 0);
    EXPECT_EQ(builder.Capacity(), 0);
    EXPECT_EQ(builder.ChunkSize(), 8192);
    EXPECT_EQ(builder.toString(), QString());
}

// Capacity is the content length rounded up to whole chunks and grows only when an append crosses
// it. With 8192 chunks, 10000 needs two (16384), exactly 8192 fits one, and 3 then 8190 make 8193,
// which needs two. 20000 needs three (24576). With a chunk of 10, 5+5+1 = 11 needs 20, and with a
// chunk of 1 the capacity equals the length.
TEST(cStringBuilder, GrowsByWholeChunksAsFewAsNeeded) {
    struct Case {
        std::int32_t chunk;
        std::vector<int> appends; // lengths appended one after the other
        std::int32_t capacity;
    };
    const Case cases[] = {
        {8192, {3}, 8192},        {8192, {10000}, 16384},   {8192, {8192}, 8192},
        {8192, {8192, 1}, 16384}, {8192, {3, 8190}, 16384}, {8192, {20000}, 24576},
        {10, {25}, 30},           {10, {5, 5, 1}, 20},      {1, {7}, 7},
    };
    for (const Case& c : cases) {
        cStringBuilder builder;
        builder.ChunkSize(c.chunk);
        QString expected;
        for (const int length : c.appends) {
            // Each piece repeats one letter chosen from the length so far, so a piece put in the
            // wrong place changes toString.
            const QString piece(length, QChar(static_cast<char16_t>(u'a' + expected.size() % 26)));
            builder.Append(piece);
            expected += piece;
        }
        EXPECT_EQ(builder.Capacity(), c.capacity) << "chunk " << c.chunk;
        EXPECT_EQ(builder.Length(), expected.size());
        EXPECT_EQ(builder.toString(), expected);
    }
}

// TheString replaces the whole content. A longer text regrows to whole chunks, 20000 to 24576, and
// an empty one frees the buffer back to 0.
TEST(cStringBuilder, TheStringReplacesTheContentAndEmptyClears) {
    cStringBuilder builder = builderWith(QString(9000, u'x'));
    builder.TheString(u"short");
    EXPECT_EQ(builder.toString(), QStringLiteral("short"));
    EXPECT_EQ(builder.Capacity(), 16384); // kept: it was large enough
    builder.TheString(QString(20000, u'y'));
    EXPECT_EQ(builder.Capacity(), 24576);
    EXPECT_EQ(builder.Length(), 20000);
    builder.TheString(u"");
    EXPECT_EQ(builder.Capacity(), 0);
    EXPECT_EQ(builder.Length(), 0);
    EXPECT_EQ(builder.toString(), QString());
}

// Clear frees the buffer, but the chunk setting survives: the next append of 2 characters
// allocates one 16-character chunk.
TEST(cStringBuilder, ClearGivesTheBufferBackButKeepsTheChunkSize) {
    cStringBuilder builder;
    builder.ChunkSize(16);
    builder.Append(u"abc");
    builder.Clear();
    EXPECT_EQ(builder.Length(), 0);
    EXPECT_EQ(builder.Capacity(), 0);
    EXPECT_EQ(builder.ChunkSize(), 16);
    builder.Append(u"de");
    EXPECT_EQ(builder.toString(), QStringLiteral("de"));
    EXPECT_EQ(builder.Capacity(), 16);
}

// AppendNL adds CRLF after the text, AppendByVal takes a QString, and appending an empty text
// changes nothing.
TEST(cStringBuilder, AppendVariants) {
    cStringBuilder builder;
    builder.AppendNL(u"x");
    EXPECT_EQ(builder.toString(), QStringLiteral("x\r\n"));
    builder.AppendByVal(QStringLiteral("y"));
    builder.Append(u"");
    EXPECT_EQ(builder.toString(), QStringLiteral("x\r\ny"));
}

// Insert puts the text before a 0-based offset from 0 to Length, so 3 appends at the end of abc.
// Offsets 4 and -1 raise SubscriptOutOfRange and leave abc as it was. An empty text may be
// inserted anywhere in range.
TEST(cStringBuilder, InsertBeforeAnOffsetFromFrontToEnd) {
    struct Case {
        std::int32_t index;
        const char16_t* text;
        const char16_t* result; // nullptr: subscript out of range, content unchanged
    };
    const Case cases[] = {
        {0, u"x", u"xabc"}, {3, u"x", u"abcx"}, {1, u"xy", u"axybc"},
        {2, u"", u"abc"},   {4, u"x", nullptr}, {-1, u"x", nullptr},
    };
    for (const Case& c : cases) {
        cStringBuilder builder = builderWith(QStringLiteral("abc"));
        const long error = errorNumberOf([&] { builder.Insert(c.index, c.text); });
        if (c.result) {
            EXPECT_EQ(error, 0) << c.index;
            EXPECT_EQ(builder.toString(), QString::fromUtf16(c.result)) << c.index;
        } else {
            EXPECT_EQ(error, platform::errors::SubscriptOutOfRange) << c.index;
            EXPECT_EQ(builder.toString(), QStringLiteral("abc")) << c.index;
        }
    }
    cStringBuilder byValue = builderWith(QStringLiteral("ac"));
    byValue.InsertByVal(1, QStringLiteral("b"));
    EXPECT_EQ(byValue.toString(), QStringLiteral("abc"));
}

// With a chunk of 4, abcd fills the buffer. Inserting 2 characters makes 6, which needs two
// chunks, 8.
TEST(cStringBuilder, InsertGrowsWhenTheContentCrossesTheCapacity) {
    cStringBuilder builder;
    builder.ChunkSize(4);
    builder.Append(u"abcd");
    builder.Insert(2, u"XY");
    EXPECT_EQ(builder.toString(), QStringLiteral("abXYcd"));
    EXPECT_EQ(builder.Capacity(), 8);
}

// Remove takes a 0-based index and a length that must both stay inside the content. Index 3 with
// length 0 is allowed at the end, but 2+2 = 4 > 3 fails, as do negative values and an index past
// the end. The capacity stays 8192 either way.
TEST(cStringBuilder, RemoveWithinTheContentKeepsTheCapacity) {
    struct Case {
        std::int32_t index;
        std::int32_t length;
        const char16_t* result; // nullptr: subscript out of range, content unchanged
    };
    const Case cases[] = {
        {1, 1, u"ac"},   {0, 3, u""},      {3, 0, u"abc"},  {0, 1, u"bc"},
        {2, 2, nullptr}, {-1, 1, nullptr}, {4, 0, nullptr}, {0, -1, nullptr},
    };
    for (const Case& c : cases) {
        cStringBuilder builder = builderWith(QStringLiteral("abc"));
        const long error = errorNumberOf([&] { builder.Remove(c.index, c.length); });
        if (c.result) {
            EXPECT_EQ(error, 0) << c.index << "," << c.length;
            EXPECT_EQ(builder.toString(), QString::fromUtf16(c.result)) << c.index << "," << c.length;
        } else {
            EXPECT_EQ(error, platform::errors::SubscriptOutOfRange) << c.index << "," << c.length;
            EXPECT_EQ(builder.toString(), QStringLiteral("abc"));
        }
        EXPECT_EQ(builder.Capacity(), 8192);
    }
}

// Find returns a 1-based position, or 0 when the text is absent. A start below 1 acts as 1, so 0
// and -5 still search from the front, and a start past the end finds nothing. Compare 1 ignores
// case, accented letters included, while 0 matches exactly. A match may not run past the content,
// so 'c ' is not found in abc, and from start 2 'ab' in abab is found at 3.
TEST(cStringBuilder, FindGivesOneBasedPositionsWithinTheContent) {
    struct Case {
        const char16_t* content;
        const char16_t* wanted;
        std::int32_t start;
        int compare;
        std::int32_t position;
    };
    const Case cases[] = {
        {u"abc", u"c", 1, 0, 3},       {u"abc", u"b", 0, 0, 2},       {u"abc", u"B", 1, 1, 2},
        {u"abc", u"B", 1, 0, 0},       {u"abc", u"c ", 1, 0, 0},      {u"abc", u"a", 2, 0, 0},
        {u"abab", u"ab", 2, 0, 3},     {u"abc", u"c", 4, 0, 0},       {u"abc", u"a", -5, 0, 1},
        {u"ñandú", u"ÑANDÚ", 1, 1, 1}, {u"ñandú", u"ÑANDÚ", 1, 0, 0},
    };
    for (const Case& c : cases) {
        const cStringBuilder builder = builderWith(QString::fromUtf16(c.content));
        EXPECT_EQ(builder.Find(c.wanted, c.start, c.compare), c.position)
            << QString::fromUtf16(c.wanted).toStdString() << " from " << c.start;
    }
    EXPECT_EQ(cStringBuilder().Find(u"a"), 0);
}

// In these cases HeapMinimize leaves (kept div 8192 + 1) chunks. 10 characters give 8192, 8193 and
// 16383 give 16384, and 16384 gives 24576, so content that exactly fills whole chunks keeps one
// more.
TEST(cStringBuilder, HeapMinimizeLeavesAtMostOneUnusedChunk) {
    struct Case {
        int appended;
        int kept; // content left after removing the rest
        std::int32_t capacityAfter;
    };
    const Case cases[] = {
        {20000, 10, 8192},     // 3 chunks for 10 characters: down to one
        {20000, 8193, 16384},  // content needs two chunks
        {20000, 16384, 24576}, // exactly one chunk unused: nothing to give back
        {20000, 16383, 16384}, {3, 3, 8192},
    };
    for (const Case& c : cases) {
        cStringBuilder builder = builderWith(QString(c.appended, u'z'));
        builder.Remove(c.kept, c.appended - c.kept);
        builder.HeapMinimize();
        EXPECT_EQ(builder.Capacity(), c.capacityAfter) << c.kept;
        EXPECT_EQ(builder.toString(), QString(c.kept, u'z'));
    }
}

// A chunk size must be between 1 and 2^30-1. 0 and negatives raise InvalidProcedureCall and 2^30
// raises Overflow, and a refused value leaves the chunk at 8192.
TEST(cStringBuilder, ChunkSizeRulesAndSizesBeyondThirtyTwoBitBytes) {
    cStringBuilder builder;
    EXPECT_EQ(errorNumberOf([&] { builder.ChunkSize(0); }), platform::errors::InvalidProcedureCall);
    EXPECT_EQ(errorNumberOf([&] { builder.ChunkSize(-4); }), platform::errors::InvalidProcedureCall);
    EXPECT_EQ(errorNumberOf([&] { builder.ChunkSize(1 << 30); }), platform::errors::Overflow);
    EXPECT_EQ(builder.ChunkSize(), 8192);
    builder.ChunkSize((1 << 30) - 1);
    EXPECT_EQ(builder.ChunkSize(), (1 << 30) - 1);

    // A text of 2^30 characters would need 2^31 bytes: refused before the text is read.
    cStringBuilder small = builderWith(QStringLiteral("abc"));
    const QString some(16, u'q');
    const QStringView huge(some.constData(), qsizetype{1} << 30);
    EXPECT_EQ(errorNumberOf([&] { small.Append(huge); }), platform::errors::Overflow);
    EXPECT_EQ(errorNumberOf([&] { small.Insert(1, huge); }), platform::errors::Overflow);
    EXPECT_EQ(errorNumberOf([&] { small.TheString(huge); }), platform::errors::Overflow);
    // All three refusals leave the content and its single chunk untouched.
    EXPECT_EQ(small.toString(), QStringLiteral("abc"));
    EXPECT_EQ(small.Capacity(), 8192);
}

// Comparison 2, beyond the exact 0 and case-insensitive 1 used above, raises InvalidProcedureCall.
TEST(cStringBuilder, FindRejectsAnUnknownComparison) {
    const cStringBuilder builder = builderWith(QStringLiteral("abc"));
    EXPECT_EQ(errorNumberOf([&] { (void)builder.Find(u"a", 1, 2); }), platform::errors::InvalidProcedureCall);
}

// Appending to the copy leaves the original's text unchanged, so the two do not share content.
TEST(cStringBuilder, CopiesAreIndependent) {
    cStringBuilder original = builderWith(QStringLiteral("abc"));
    cStringBuilder copy = original;
    copy.Append(u"d");
    EXPECT_EQ(original.toString(), QStringLiteral("abc"));
    EXPECT_EQ(copy.toString(), QStringLiteral("abcd"));
}
