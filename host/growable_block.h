// Working memory that grows: a working block that a coder appends to, with a growth rule of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/working_memory.h"

namespace host {

// The size a growable block is resized to when `needed` bytes must fit: half as much again, and at least
// `margin` bytes more, so that a long output is copied a bounded number of times (a fixed step alone
// would make a long text grow thousands of times, each time copying what it holds: quadratic time);
// nothing when `needed` itself exceeds `limit` or size_t. Never more than size_t can count.
constexpr std::optional<std::size_t> GrownBlockSize(std::uint64_t needed, std::uint64_t limit,
                                                    std::uint64_t margin = 1024) {
    if (needed > limit || needed > SIZE_MAX) return std::nullopt;
    const std::uint64_t step = needed / 2 > margin ? needed / 2 : margin;
    const std::uint64_t grown = step > UINT64_MAX - needed ? UINT64_MAX : needed + step;
    return static_cast<std::size_t>(grown > SIZE_MAX ? SIZE_MAX : grown);
}

// How a block grows: by GrownBlockSize with `margin`, never past `limit` bytes needed, and, when
// `settleForMargin` is set and memory is short for the larger step, by `margin` alone.
struct GrowthRule {
    std::size_t margin;
    std::uint64_t limit = SIZE_MAX;
    bool settleForMargin = false;
};

// A working block that grows by its rule when a write needs more bytes than it has, keeping what has been
// written. Its bytes come from the host's working memory, so that a method called on long texts in a loop
// writes into the block that the last call released instead of paging in a fresh one. Bytes are not
// zero-filled: its users read and return only what they have written.
class GrowableBlock {
  public:
    // A block of at least `bytes`; empty when memory is short.
    GrowableBlock(std::size_t bytes, GrowthRule rule) : block_(bytes, bytes), rule_(rule) {}

    // False once the block could not be had or could not grow: the output is lost.
    explicit operator bool() const { return static_cast<bool>(block_); }
    unsigned char* data() const { return block_.data(); }  // null when empty
    std::size_t capacity() const { return block_.capacity(); }

    // Room for `needed` bytes in all, the first `kept` as they were (the data may move). On failure the
    // block is given up with all it holds: it reads as false from then on, and so does this call.
    bool Reserve(std::uint64_t needed, std::size_t kept) { return needed <= capacity() || Grow(needed, kept); }

  private:
    bool Grow(std::uint64_t needed, std::size_t kept) {
        // Still inside the block's own bytes: only more of them are used.
        if (needed <= WorkingBlock::kInlineBytes) return block_.Grow(static_cast<std::size_t>(needed), kept);
        const std::optional<std::size_t> grown = GrownBlockSize(needed, rule_.limit, rule_.margin);
        if (!grown) {
            block_.Release();
            return false;
        }
        std::size_t least = *grown;
        // Short of memory for the generous step: the least that fits.
        if (rule_.settleForMargin && needed + rule_.margin < *grown) {
            least = static_cast<std::size_t>(needed + rule_.margin);
        }
        return block_.Grow(*grown, least, kept);
    }

    WorkingBlock block_;
    GrowthRule rule_;
};

}  // namespace host
