// Working memory of one method call, released on every path when the owner goes out of scope.
#pragma once

#include <cstddef>
#include <cstring>

namespace host {

// The host keeps a string's text one byte into its storage, a heap block, and every result is copied
// from a working block into such storage: with the working bytes as far past the heap's alignment,
// source and destination share their offset within a cache line and the copy moves whole lines (between
// mutually misaligned addresses a 4 KiB copy took two to four times as long). Inline bytes likewise.
inline constexpr std::size_t kWorkingTextOffset = 1;

// A block that stays put while it is written; empty when memory is short. A short one lives inside the
// object, on the caller's stack: a method called on short texts in a loop then spends nothing on the heap
// for it. An output whose length is known only once written grows it, as often as it needs.
//
// A program calls a method on long texts in a loop, and every call needs a working block as large as its
// result: fresh from the heap each time, such a block costs a page fault per page it touches (the
// operating system's large blocks are mapped afresh), more than the method's own work. So the last
// block released, unless it is huge, is kept as a spare for the next call that fits in it.
class WorkingBlock {
  public:
    // A zero-filled block of `bytes`.
    explicit WorkingBlock(std::size_t bytes) : WorkingBlock(bytes, 0) {}
    // A block of `bytes` whose first `overwritten` the caller writes at once: only the rest is zero-filled,
    // so the bytes are the same as in a zero-filled block once written, without a pass that is undone.
    WorkingBlock(std::size_t bytes, std::size_t overwritten);
    ~WorkingBlock();
    WorkingBlock(const WorkingBlock&) = delete;
    WorkingBlock& operator=(const WorkingBlock&) = delete;

    // The most bytes a block holds inside itself, without the heap.
    static constexpr std::size_t kInlineBytes = 256;

    explicit operator bool() const { return bytes_ != nullptr; }
    unsigned char* data() const { return bytes_; }
    // The bytes the block has, at least as many as asked for (a spare may have more; a block inside the
    // object has exactly those asked for, and under AddressSanitizer the rest of its bytes are poisoned,
    // so that writing past them is seen); 0 when empty.
    std::size_t capacity() const { return capacity_; }

    // Room for `bytes` in all, with the first `kept` bytes as they were; the others are left as the heap
    // gives them. A block too small is exchanged for a larger one (the spare when it is large enough), so
    // the data may move. False, and empty for good, when memory is short.
    bool Grow(std::size_t bytes, std::size_t kept) { return Grow(bytes, bytes, kept); }
    // The same, settling for room for `least` bytes when memory is short for `bytes`.
    bool Grow(std::size_t bytes, std::size_t least, std::size_t kept);
    // Gives the block back: empty for good.
    void Release();

  private:
    bool IsInline() const { return bytes_ == inline_ + kWorkingTextOffset; }
    // Makes the first `bytes` inline bytes the block's, and poisons the rest under AddressSanitizer.
    void UseInline(std::size_t bytes);
    // Ends the poisoning: the inline bytes are left as plain memory (of the caller's stack, often).
    void UnpoisonInline();

    unsigned char* bytes_;
    std::size_t capacity_ = kInlineBytes;
    // A fixed alignment, not max_align_t's: in the 32-bit Windows build max_align_t's alignment is 8 in
    // some sources and 16 in others, which gave this class two layouts in one library (a member placed
    // after it was read at another offset than it was written).
    alignas(16) unsigned char inline_[kWorkingTextOffset + kInlineBytes];
};
// Fails to compile where a member brings back an alignment that varies between sources.
static_assert(alignof(WorkingBlock) == 16);

// The largest block kept as a spare between calls, and the smallest: shorter texts use the bytes inside
// the WorkingBlock. Short blocks are kept too, though the heap has them without page faults: in the DLL
// each costs a GlobalAlloc and a GlobalFree, which took more time under Wine than the work of a 4 KiB XOR.
inline constexpr std::size_t kLargestSpareBlock = std::size_t{64} << 20;
inline constexpr std::size_t kSmallestSpareBlock = 256;

// Gives the spare block back to the heap; for the library's unload, and for tests that count the blocks
// held. No call may run at the same time.
void ReleaseSpareBlock();

}  // namespace host
