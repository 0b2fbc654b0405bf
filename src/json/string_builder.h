#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

namespace json {

// A growable text buffer. The buffer grows by whole chunks ahead of need, never by doubling, so
// that many small appends do not copy the whole text each time. Lengths, offsets and the chunk size
// count 16-bit text units. Errors are not trapped here: they reach the caller as run-time errors
// (9 for an offset or count out of range, 6 for a size whose byte count does not fit 32 bits).
class cStringBuilder {
public:
    static constexpr std::int32_t DefaultChunkSize = 8192;

    cStringBuilder() = default;
    cStringBuilder(const cStringBuilder& other);
    cStringBuilder& operator=(const cStringBuilder& other);
    cStringBuilder(cStringBuilder&&) noexcept = default;
    cStringBuilder& operator=(cStringBuilder&&) noexcept = default;

    // Characters in use.
    std::int32_t Length() const { return length_; }
    // Characters the buffer holds without growing.
    std::int32_t Capacity() const { return capacity_; }
    // Growth step in characters; a new step applies to the next growth. A step below 1 raises
    // error 5 and keeps the old one; a step whose byte count does not fit 32 bits raises error 6.
    std::int32_t ChunkSize() const { return chunkSize_; }
    void ChunkSize(std::int32_t iChunkSize);

    // The content; empty text when Length is 0.
    QString toString() const;
    // Replaces the whole content; an empty text is the same as Clear.
    void TheString(QStringView text);

    // Empty content, buffer given back, capacity 0.
    void Clear();

    void Append(QStringView sThis);
    void AppendByVal(QString sThis) { Append(sThis); }
    // Appends the text and then a carriage return and line feed.
    void AppendNL(QStringView sThis);

    // Inserts before the character at 0-based offset iIndex (0 = front, Length = end).
    void Insert(std::int32_t iIndex, QStringView sThis);
    void InsertByVal(std::int32_t iIndex, QString sThis) { Insert(iIndex, sThis); }
    // Removes lLen characters from 0-based offset iIndex; the capacity is kept.
    void Remove(std::int32_t iIndex, std::int32_t lLen);

    // 1-based position of the first match that lies wholly within the content, searching from
    // the 1-based position lStartIndex (1 when below 1); 0 when there is none. compare: 0 exact,
    // 1 without regard to letter case.
    std::int32_t Find(QStringView sToFind, std::int32_t lStartIndex = 1, int compare = 0) const;

    // Gives back unused capacity beyond one chunk, in whole chunks.
    void HeapMinimize();

private:
    // Makes room for `needed` characters in all, growing by whole chunks; one reallocation.
    void ensureCapacity(std::int64_t needed);
    void reallocate(std::int32_t newCapacity);

    // The characters beyond Length are reserved for growth; they are never read, so they are left
    // uninitialised instead of being filled with blanks.
    std::unique_ptr<char16_t[]> buffer_;
    std::int32_t length_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t chunkSize_ = DefaultChunkSize;
};

} // namespace json
