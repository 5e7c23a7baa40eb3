// Growable output of the HTML and code-page coders, held in a growable block that grows to the
// bytes needed and 4096 more, or half the bytes needed when that is more. A buffer that cannot
// grow releases its block and stays empty for good: appends then do nothing and it holds no bytes, so
// the method's result is nil, never a truncated text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/growable_block.h"

namespace texttools {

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

    explicit WideTextBuffer(std::size_t capacityBytes) : block_(capacityBytes, {kGrowthBytes}) {}

    explicit operator bool() const { return static_cast<bool>(block_); }
    std::size_t count() const { return count_; }                  // units written
    const unsigned char* bytes() const { return block_.data(); }  // 2 × count() bytes, or null when empty

    void AppendUnit(char16_t unit) {
        if (!ReserveUnits(1)) return;
        std::memcpy(block_.data() + 2 * count_, &unit, 2);
        ++count_;
    }
    // `units` code units stored little-endian at `littleEndian`, which needs no alignment.
    void AppendUnits(const unsigned char* littleEndian, std::size_t units) {
        if (units == 0 || !ReserveUnits(units)) return;
        std::memcpy(block_.data() + 2 * count_, littleEndian, 2 * units);
        count_ += units;
    }
    // A character reference: the unit '&', one unit per byte of the ASCII `name`, and the unit ';'.
    void AppendReference(std::string_view name);
    // Room for writing up to `units` units in place (needs what appending them needs), or null; then
    // Commit the units written there.
    unsigned char* Room(std::size_t units) { return ReserveUnits(units) ? block_.data() + 2 * count_ : nullptr; }
    void Commit(std::size_t units) { count_ += units; }

  private:
    // Appending `units` units needs (count + units + 4) × 2 bytes: one unit at a time, each needs room
    // for itself and four more.
    bool ReserveUnits(std::size_t units) {
        const std::size_t neededUnits = SaturatingSum(count_, units, kReserveUnits);
        return block_.Reserve(neededUnits <= SIZE_MAX / 2 ? 2 * neededUnits : SIZE_MAX, 2 * count_);
    }

    host::GrowableBlock block_;
    std::size_t count_ = 0;
};

// Collects bytes for a result of one text encoding.
class ByteTextBuffer {
  public:
    static constexpr std::size_t kGrowthBytes = 4096;

    ByteTextBuffer(std::size_t capacity, std::uint32_t encoding)
        : block_(capacity, {kGrowthBytes}), encoding_(encoding) {}

    explicit operator bool() const { return static_cast<bool>(block_); }
    std::size_t count() const { return count_; }
    const unsigned char* bytes() const { return block_.data(); }  // count() bytes, or null when empty
    std::uint32_t encoding() const { return encoding_; }

    void Append(const unsigned char* bytes, std::size_t n) {
        if (n == 0 || !Reserve(n)) return;
        std::memcpy(block_.data() + count_, bytes, n);
        count_ += n;
    }
    void AppendByte(unsigned char byte) { Append(&byte, 1); }

    // Room for writing up to n bytes in place (needs what appending n bytes needs), or null; then
    // Commit the bytes written there.
    unsigned char* Room(std::size_t n) { return Reserve(n) ? block_.data() + count_ : nullptr; }
    void Commit(std::size_t n) { count_ += n; }
    // Forgets the bytes written, keeping the block, to be written again from its start.
    void Clear() { count_ = 0; }

  private:
    static constexpr std::size_t kReserveBytes = 4;  // the bytes beyond each append that it needs room for

    // Appending n bytes needs count + n + 4 bytes, by the same rule for every way of appending.
    bool Reserve(std::size_t n) { return block_.Reserve(SaturatingSum(count_, n, kReserveBytes), count_); }

    host::GrowableBlock block_;
    std::size_t count_ = 0;
    std::uint32_t encoding_;
};

}  // namespace texttools
