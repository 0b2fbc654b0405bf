/*
 * Keeps text in a buffer of 16-bit units that is larger than its content: `length_` counts the
 * units in use, `capacity_` the units allocated, and `chunkSize_` is the step by which the
 * capacity changes. Every change of capacity goes through `ensureCapacity` and `reallocate`, which
 * keep `length_` no greater than `capacity_` and `capacity_` no greater than `kMaxCharacters`. The
 * editing methods check their offsets, make room when they need it, and then copy units directly
 * into the buffer. Invalid input is reported by throwing `platform::RuntimeError`, with `kSource`
 * as its source.
 */
#include "string_builder.h"

#include "platform/runtime_error.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace json {

namespace {

const QString kSource = QStringLiteral("cStringBuilder");

// The buffer arithmetic counts bytes in a signed 32-bit integer: two per character.
constexpr std::int64_t kMaxCharacters = std::numeric_limits<std::int32_t>::max() / 2;

// Each of these helpers throws, so a check that fails leaves the builder as it was before the
// call.
[[noreturn]] void raiseOverflow() {
    throw platform::RuntimeError(platform::errors::Overflow, QStringLiteral("Overflow"), kSource);
}
[[noreturn]] void raiseOutOfRange() {
    throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                 QStringLiteral("Subscript out of range"), kSource);
}
[[noreturn]] void raiseInvalidCall() {
    throw platform::RuntimeError(platform::errors::InvalidProcedureCall,
                                 QStringLiteral("Invalid procedure call or argument"), kSource);
}

} // namespace

cStringBuilder::cStringBuilder(const cStringBuilder& other)
    : length_(other.length_), capacity_(other.capacity_), chunkSize_(other.chunkSize_) {
    if (capacity_ > 0) {
        buffer_.reset(new char16_t[static_cast<std::size_t>(capacity_)]);
        std::memcpy(buffer_.get(), other.buffer_.get(), static_cast<std::size_t>(length_) * sizeof(char16_t));
    }
}

cStringBuilder& cStringBuilder::operator=(const cStringBuilder& other) {
    // The copy is built first and then moved in, so if allocating it throws, this builder is left
    // unchanged.
    if (this != &other)
        *this = cStringBuilder(other);
    return *this;
}

void cStringBuilder::ChunkSize(std::int32_t iChunkSize) {
    // A step below 1 would never make room; refuse it rather than stall or overrun.
    if (iChunkSize < 1)
        raiseInvalidCall();
    if (iChunkSize > kMaxCharacters)
        raiseOverflow();
    chunkSize_ = iChunkSize;
}

QString cStringBuilder::toString() const {
    // A builder with length 0 can have no buffer at all, so this case returns before the null
    // pointer is read.
    if (length_ == 0)
        return QString();
    return QString(reinterpret_cast<const QChar*>(buffer_.get()), length_);
}

void cStringBuilder::TheString(QStringView text) {
    if (text.isEmpty()) {
        Clear();
        return;
    }
    // Room is counted from the current capacity, so a buffer that is already large enough is
    // reused.
    ensureCapacity(text.size());
    std::memcpy(buffer_.get(), text.utf16(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
    length_ = static_cast<std::int32_t>(text.size());
}

void cStringBuilder::Clear() {
    // The chunk size is kept, so the next growth uses the same step.
    buffer_.reset();
    length_ = 0;
    capacity_ = 0;
}

void cStringBuilder::Append(QStringView sThis) {
    if (sThis.isEmpty())
        return;
    // The sum is taken in 64 bits so that a large total cannot wrap before `ensureCapacity` tests
    // it against the limit. Once that test passes, the total fits 32 bits.
    const std::int64_t needed = std::int64_t{length_} + sThis.size();
    ensureCapacity(needed);
    std::memcpy(buffer_.get() + length_, sThis.utf16(),
                static_cast<std::size_t>(sThis.size()) * sizeof(char16_t));
    length_ = static_cast<std::int32_t>(needed);
}

void cStringBuilder::AppendNL(QStringView sThis) {
    Append(sThis);
    // The line break is added by a second append, so it can cause a second growth of its own.
    Append(u"\r\n");
}

void cStringBuilder::Insert(std::int32_t iIndex, QStringView sThis) {
    if (iIndex < 0 || iIndex > length_)
        raiseOutOfRange();
    if (sThis.isEmpty())
        return;
    const std::int64_t needed = std::int64_t{length_} + sThis.size();
    ensureCapacity(needed);
    char16_t* at = buffer_.get() + iIndex;
    // The source and destination overlap here, so the tail must be moved with `memmove` before the
    // new text is copied in.
    std::memmove(at + sThis.size(), at, static_cast<std::size_t>(length_ - iIndex) * sizeof(char16_t));
    std::memcpy(at, sThis.utf16(), static_cast<std::size_t>(sThis.size()) * sizeof(char16_t));
    length_ = static_cast<std::int32_t>(needed);
}

void cStringBuilder::Remove(std::int32_t iIndex, std::int32_t lLen) {
    // The end offset is also checked in 64 bits. A large `lLen` would otherwise wrap and pass the
    // check.
    if (iIndex < 0 || iIndex > length_ || lLen < 0 || std::int64_t{iIndex} + lLen > length_)
        raiseOutOfRange();
    if (lLen == 0)
        return;
    char16_t* at = buffer_.get() + iIndex;
    std::memmove(at, at + lLen, static_cast<std::size_t>(length_ - iIndex - lLen) * sizeof(char16_t));
    length_ -= lLen;
}

std::int32_t cStringBuilder::Find(QStringView sToFind, std::int32_t lStartIndex, int compare) const {
    if (compare != 0 && compare != 1)
        raiseInvalidCall();
    // Positions are 1-based outside and 0-based inside. For example, a start of 0 becomes 1, the
    // search begins at index 0, and a match at index 3 is returned as 4.
    const std::int32_t start = std::max(lStartIndex, std::int32_t{1});
    if (start > length_)
        return 0;
    // Only the content is searched, so no match can run into the reserved part of the buffer.
    const QStringView content(buffer_.get(), length_);
    const qsizetype found =
        content.indexOf(sToFind, start - 1, compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return found < 0 ? 0 : static_cast<std::int32_t>(found + 1);
}

void cStringBuilder::HeapMinimize() {
    const std::int64_t excess = std::int64_t{capacity_} - length_ - chunkSize_;
    if (excess <= 0)
        return;
    // Whole chunks come off while more than one chunk would still be unused.
    const std::int64_t chunks = (excess + chunkSize_ - 1) / chunkSize_;
    // Example: with capacity 20000, length 100 and chunk size 8192, the excess is 11708, so 2
    // chunks are removed and the capacity becomes 3616, which is less than one chunk above the
    // length.
    reallocate(static_cast<std::int32_t>(capacity_ - chunks * chunkSize_));
}

void cStringBuilder::ensureCapacity(std::int64_t needed) {
    if (needed <= capacity_)
        return;
    // Example: with capacity 0, chunk size 8192 and 10000 units needed, 2 chunks are added, which
    // gives a capacity of 16384.
    const std::int64_t chunks = (needed - capacity_ + chunkSize_ - 1) / chunkSize_;
    const std::int64_t newCapacity = capacity_ + chunks * chunkSize_;
    if (newCapacity > kMaxCharacters)
        raiseOverflow();
    reallocate(static_cast<std::int32_t>(newCapacity));
}

// The caller must pass a capacity of at least `length_`, because only the first `length_` units
// are copied. A capacity of 0 leaves no buffer.
void cStringBuilder::reallocate(std::int32_t newCapacity) {
    std::unique_ptr<char16_t[]> grown;
    if (newCapacity > 0) {
        grown.reset(new char16_t[static_cast<std::size_t>(newCapacity)]);
        if (length_ > 0)
            std::memcpy(grown.get(), buffer_.get(), static_cast<std::size_t>(length_) * sizeof(char16_t));
    }
    buffer_ = std::move(grown);
    capacity_ = newCapacity;
}

} // namespace json
