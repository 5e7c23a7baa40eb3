#include "host/working_memory.h"

#include <atomic>
#include <cstdint>

#include "host/platform.h"

namespace host {
namespace {

// A kept block starts with its usable size; the caller's bytes follow, aligned as the heap's own.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
};

// The spare block: taken and put back by atomic exchange, so that calls on several threads each get a
// block of their own. Constant-initialised; at most one block is kept.
std::atomic<BlockHeader*> spare{nullptr};

BlockHeader* TakeBlock(std::size_t bytes) {
    if (bytes >= kSmallestSpareBlock && bytes <= kLargestSpareBlock) {
        BlockHeader* kept = spare.exchange(nullptr, std::memory_order_acquire);
        if (kept != nullptr && kept->size >= bytes) return kept;
        platform::ReleaseBlock(kept);
    }
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    auto* header = static_cast<BlockHeader*>(platform::AllocateFixed(sizeof(BlockHeader) + bytes));
    if (header != nullptr) header->size = bytes;
    return header;
}

void GiveBackBlock(BlockHeader* header) {
    if (header->size >= kSmallestSpareBlock && header->size <= kLargestSpareBlock) {
        header = spare.exchange(header, std::memory_order_release);
    }
    platform::ReleaseBlock(header);
}

BlockHeader* HeaderOf(unsigned char* bytes) { return reinterpret_cast<BlockHeader*>(bytes) - 1; }

}  // namespace

WorkingBlock::WorkingBlock(std::size_t bytes, std::size_t overwritten) : bytes_(inline_) {
    if (bytes == 0) bytes = 1;
    if (bytes > kInlineBytes) {
        BlockHeader* header = TakeBlock(bytes);
        bytes_ = header != nullptr ? reinterpret_cast<unsigned char*>(header + 1) : nullptr;
    }
    if (bytes_ != nullptr && overwritten < bytes) std::memset(bytes_ + overwritten, 0, bytes - overwritten);
}

WorkingBlock::~WorkingBlock() {
    if (bytes_ != nullptr && bytes_ != inline_) GiveBackBlock(HeaderOf(bytes_));
}

}  // namespace host
