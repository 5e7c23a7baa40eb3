#include "host/working_memory.h"

#include <atomic>
#include <cstdint>

#include "host/platform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QZR_POISON_INLINE_BYTES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZR_POISON_INLINE_BYTES 1
#endif
#endif
#if defined(QZR_POISON_INLINE_BYTES)
#include <sanitizer/asan_interface.h>
#endif

namespace host {
namespace {

// A heap block starts with its usable size; the caller's bytes follow kWorkingTextOffset bytes later.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
};

// The spare block: taken and put back by atomic exchange, so that calls on several threads each get a
// block of their own. Constant-initialised; at most one block is kept. Every exchange acquires: the block
// it hands back, to use or to free, was last written by whichever thread put it there.
std::atomic<BlockHeader*> spare{nullptr};

// The host's string is often taken from the heap right after the working block, so that the copy's
// destination lies the block's length past its source. When that length is just past a multiple of 4 KiB,
// each load of the copy falls on the same 4 KiB offset as a store it has just issued, and the processor
// makes the load wait for it (a 4 KiB copy took five times as long): such blocks get a little more room.
constexpr std::size_t kAliasingPeriod = 4096;
constexpr std::size_t kAliasingSlack = 256;

BlockHeader* TakeBlock(std::size_t bytes) {
    if (bytes >= kSmallestSpareBlock && bytes <= kLargestSpareBlock) {
        BlockHeader* kept = spare.exchange(nullptr, std::memory_order_acquire);
        if (kept != nullptr && kept->size >= bytes) return kept;
        platform::ReleaseBlock(kept);
    }
    if (bytes > SIZE_MAX - kAliasingSlack - sizeof(BlockHeader) - kWorkingTextOffset) return nullptr;
    std::size_t total = sizeof(BlockHeader) + kWorkingTextOffset + bytes;
    if (total % kAliasingPeriod < kAliasingSlack) total += kAliasingSlack;
    auto* header = static_cast<BlockHeader*>(platform::AllocateFixed(total));
    if (header != nullptr) header->size = total - sizeof(BlockHeader) - kWorkingTextOffset;
    return header;
}

void GiveBackBlock(BlockHeader* header) {
    if (header->size >= kSmallestSpareBlock && header->size <= kLargestSpareBlock) {
        // Releases this block to the next taker and acquires the one it displaces, which this thread frees.
        header = spare.exchange(header, std::memory_order_acq_rel);
    }
    platform::ReleaseBlock(header);
}

unsigned char* BytesOf(BlockHeader* header) {
    return reinterpret_cast<unsigned char*>(header + 1) + kWorkingTextOffset;
}
BlockHeader* HeaderOf(unsigned char* bytes) { return reinterpret_cast<BlockHeader*>(bytes - kWorkingTextOffset) - 1; }

#if !defined(_WIN32)
// The spare goes back to the heap when the library is unloaded, so that a host that loads and unloads the
// library again and again does not lose a block each time. No call runs then.
__attribute__((destructor)) void ReleaseSpareBlockAtUnload() { ReleaseSpareBlock(); }
#endif

}  // namespace

void ReleaseSpareBlock() { platform::ReleaseBlock(spare.exchange(nullptr, std::memory_order_acquire)); }

#if defined(_WIN32)
// At process exit (`reserved` set) the whole heap goes anyway and other libraries may be gone already.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) ReleaseSpareBlock();
    return TRUE;
}
#endif

WorkingBlock::WorkingBlock(std::size_t bytes, std::size_t overwritten) : bytes_(inline_ + kWorkingTextOffset) {
    if (bytes == 0) bytes = 1;
    if (bytes > kInlineBytes) {
        BlockHeader* header = TakeBlock(bytes);
        bytes_ = header != nullptr ? BytesOf(header) : nullptr;
        capacity_ = header != nullptr ? header->size : 0;
    } else {
        UseInline(bytes);
    }
    if (bytes_ != nullptr && overwritten < bytes) std::memset(bytes_ + overwritten, 0, bytes - overwritten);
}

WorkingBlock::~WorkingBlock() {
    Release();
    UnpoisonInline();
}

void WorkingBlock::UseInline(std::size_t bytes) {
    capacity_ = bytes;
#if defined(QZR_POISON_INLINE_BYTES)
    UnpoisonInline();
    ASAN_POISON_MEMORY_REGION(bytes_ + bytes, kInlineBytes - bytes);
#endif
}

void WorkingBlock::UnpoisonInline() {
#if defined(QZR_POISON_INLINE_BYTES)
    ASAN_UNPOISON_MEMORY_REGION(inline_, sizeof inline_);
#endif
}

bool WorkingBlock::Grow(std::size_t bytes, std::size_t least, std::size_t kept) {
    if (bytes_ == nullptr) return false;
    if (bytes <= capacity_) return true;
    if (IsInline() && bytes <= kInlineBytes) {
        UseInline(bytes);
        return true;
    }
    BlockHeader* grown = TakeBlock(bytes);
    if (grown == nullptr && least < bytes) {
        if (least <= capacity_) return true;
        if (IsInline() && least <= kInlineBytes) {
            UseInline(least);
            return true;
        }
        grown = TakeBlock(least);
    }
    if (grown != nullptr) std::memcpy(BytesOf(grown), bytes_, kept < capacity_ ? kept : capacity_);
    Release();
    if (grown == nullptr) return false;
    bytes_ = BytesOf(grown);
    capacity_ = grown->size;
    return true;
}

void WorkingBlock::Release() {
    if (bytes_ != nullptr && !IsInline()) GiveBackBlock(HeaderOf(bytes_));
    bytes_ = nullptr;
    capacity_ = 0;
}

}  // namespace host
