// Growable output of the HTML and code-page coders, held in a working block. A buffer that cannot
// grow releases its block and stays empty for good: appends then do nothing and it holds no bytes, so
// the method's result is nil, never a truncated text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/working_memory.h"

namespace texttools {

// A working block with a growth rule: when a write needs more bytes than the block has, the block is
// exchanged for one of the bytes needed plus a margin, whose capacity is the size that the heap gives.
// The margin is `growthMargin`, or half the bytes needed when that is more: a fixed step alone would
// make a long text grow thousands of times, each time copying what it holds (quadratic time). The bytes
// come from the host's working memory, so that a method called on long texts in a loop writes into the
// block that the last call released, as a heap recycles its blocks, instead of paging in a fresh one.
// Bytes are not zero-filled: the buffers read only what they have written.
class GrowingBlock {
  public:
    GrowingBlock(std::size_t capacity, std::size_t growthMargin)
        : block_(capacity, capacity), growthMargin_(growthMargin) {}

    explicit operator bool() const { return static_cast<bool>(block_); }
    // Room for `needed` bytes in all, the first `kept` kept, growing the block if it has fewer. False,
    // and empty for good, when the block cannot grow (or the buffer is already empty).
    bool Reserve(std::size_t needed, std::size_t kept) { return needed <= block_.capacity() || Grow(needed, kept); }
    unsigned char* bytes() const { return block_.data(); }  // null when empty
    std::size_t capacity() const { return block_.capacity(); }

  private:
    bool Grow(std::size_t needed, std::size_t kept);

    host::WorkingBlock block_;
    std::size_t growthMargin_;
};

// `a` + `b` + `c`, or SIZE_MAX when the sum does not fit: no block is ever that large, so a request
// for it fails like any other that the heap cannot meet.
constexpr std::size_t SaturatingSum(std::size_t a, std::size_t b, std::size_t c = 0) {
    const std::size_t limit = SIZE_MAX;
    if (b > limit - a || c > limit - a - b) return limit;
    return a + b + c;
}

// Collects UTF-16 code units in the machine's (little-endian) order. Each append needs room for what it
// writes and a few units more, by the same rule for every way of appending.
class WideTextBuffer {
  public:
    static constexpr std::size_t kGrowthBytes = 4096;
    static constexpr std::size_t kReserveUnits = 4;  // the units beyond each append that it needs room for

    explicit WideTextBuffer(std::size_t capacityBytes) : block_(capacityBytes, kGrowthBytes) {}

    explicit operator bool() const { return static_cast<bool>(block_); }
    std::size_t count() const { return count_; }         // units written
    const unsigned char* bytes() const { return block_.bytes(); }  // 2 × count() bytes, or null when empty

    void AppendUnit(char16_t unit) {
        if (!ReserveUnits(1)) return;
        std::memcpy(block_.bytes() + 2 * count_, &unit, 2);
        ++count_;
    }
    // `units` code units stored little-endian at `littleEndian`, which needs no alignment.
    void AppendUnits(const unsigned char* littleEndian, std::size_t units) {
        if (units == 0 || !ReserveUnits(units)) return;
        std::memcpy(block_.bytes() + 2 * count_, littleEndian, 2 * units);
        count_ += units;
    }
    // A character reference: the unit '&', one unit per byte of the ASCII `name`, and the unit ';'.
    void AppendReference(std::string_view name);
    // Room for writing up to `units` units in place (needs what appending them needs), or null; then
    // Commit the units written there.
    unsigned char* Room(std::size_t units) { return ReserveUnits(units) ? block_.bytes() + 2 * count_ : nullptr; }
    void Commit(std::size_t units) { count_ += units; }

  private:
    // Appending `units` units needs (count + units + 4) × 2 bytes: one unit at a time, each needs room
    // for itself and four more.
    bool ReserveUnits(std::size_t units) {
        const std::size_t neededUnits = SaturatingSum(count_, units, kReserveUnits);
        return block_.Reserve(neededUnits <= SIZE_MAX / 2 ? 2 * neededUnits : SIZE_MAX, 2 * count_);
    }

    GrowingBlock block_;
    std::size_t count_ = 0;
};

// Collects bytes for a result of one text encoding.
class ByteTextBuffer {
  public:
    static constexpr std::size_t kGrowthBytes = 4096;

    ByteTextBuffer(std::size_t capacity, std::uint32_t encoding) : block_(capacity, kGrowthBytes), encoding_(encoding) {}

    explicit operator bool() const { return static_cast<bool>(block_); }
    std::size_t count() const { return count_; }
    const unsigned char* bytes() const { return block_.bytes(); }  // count() bytes, or null when empty
    std::uint32_t encoding() const { return encoding_; }

    // Appending n bytes needs count + n + 4 bytes.
    void Append(const unsigned char* bytes, std::size_t n) {
        if (n == 0 || !block_.Reserve(SaturatingSum(count_, n, 4), count_)) return;
        std::memcpy(block_.bytes() + count_, bytes, n);
        count_ += n;
    }
    void AppendByte(unsigned char byte) { Append(&byte, 1); }

    // Room for writing up to n bytes in place (needs what appending n bytes needs), or null; then
    // Commit the bytes written there.
    unsigned char* Room(std::size_t n) {
        return block_.Reserve(SaturatingSum(count_, n, 4), count_) ? block_.bytes() + count_ : nullptr;
    }
    void Commit(std::size_t n) { count_ += n; }
    // Forgets the bytes written, keeping the block, to be written again from its start.
    void Clear() { count_ = 0; }

  private:
    GrowingBlock block_;
    std::size_t count_ = 0;
    std::uint32_t encoding_;
};

}  // namespace texttools
