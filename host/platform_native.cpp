// The native platform layer: the C heap in the role of Windows global memory, and the host's bitmap
// record in the role of GDI.
#include <cstdlib>
#include <cstring>

#include "host/abi.h"
#include "host/allocation_faults.h"
#include "host/platform.h"

namespace platform {
namespace {
// What a movable handle points to: the block's current bytes and size.
struct MovableHeader {
    unsigned char* bytes;
    std::size_t size;
};
}  // namespace

namespace {
// A block from `allocate`, counted; null when a test makes this allocation fail.
template <typename Allocate>
void* Counted(Allocate allocate) {
    if (AllocationFails()) return nullptr;
    void* block = allocate();
    if (block != nullptr) CountLiveBlocks(1);
    return block;
}
}  // namespace

void* AllocateZeroed(std::size_t bytes) {
    return Counted([bytes] { return std::calloc(bytes == 0 ? 1 : bytes, 1); });
}

void* AllocateFixed(std::size_t bytes) {
    return Counted([bytes] { return std::malloc(bytes == 0 ? 1 : bytes); });
}

void ReleaseBlock(void* block) {
    if (block != nullptr) CountLiveBlocks(-1);
    std::free(block);
}

// Like Windows' movable blocks here, every block has at least one byte, and reports that size.
MovableBlock AllocateMovable(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (AllocationFails()) return nullptr;
    auto* header = static_cast<MovableHeader*>(std::malloc(sizeof(MovableHeader)));
    if (header == nullptr) return nullptr;
    header->bytes = static_cast<unsigned char*>(std::calloc(bytes, 1));
    if (header->bytes == nullptr) {
        std::free(header);
        return nullptr;
    }
    header->size = bytes;
    CountLiveBlocks(1);
    return header;
}

MovableBlock ResizeMovable(MovableBlock block, std::size_t bytes) {
    auto* header = static_cast<MovableHeader*>(block);
    if (header == nullptr) return nullptr;
    if (bytes == 0) bytes = 1;
    if (AllocationFails()) return nullptr;
    auto* resized = static_cast<unsigned char*>(std::realloc(header->bytes, bytes));
    if (resized == nullptr) return nullptr;
    if (bytes > header->size) std::memset(resized + header->size, 0, bytes - header->size);
    header->bytes = resized;
    header->size = bytes;
    return header;
}

std::size_t MovableSize(MovableBlock block) { return block != nullptr ? static_cast<MovableHeader*>(block)->size : 0; }

void* LockMovable(MovableBlock block) { return block != nullptr ? static_cast<MovableHeader*>(block)->bytes : nullptr; }

void UnlockMovable(MovableBlock) {}

void ReleaseMovable(MovableBlock block) {
    auto* header = static_cast<MovableHeader*>(block);
    if (header == nullptr) return;
    CountLiveBlocks(-1);
    std::free(header->bytes);
    std::free(header);
}

bool ReadBitmap(void* bitmapHandle, BitmapInfo* info) {
    if (bitmapHandle == nullptr) return false;
    const auto* bitmap = static_cast<const hostabi::NativeBitmap*>(bitmapHandle);
    *info = {bitmap->bmWidth, bitmap->bmHeight, bitmap->bmWidthBytes, bitmap->bmBitsPixel, bitmap->bmBits};
    return true;
}

}  // namespace platform
