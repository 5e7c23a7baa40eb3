// The Windows platform layer: global memory for working blocks, GDI for bitmap geometry.
#include <windows.h>

#include "host/allocation_faults.h"
#include "host/platform.h"

namespace platform {

namespace {
// A global block, counted; null when a test makes this allocation fail.
HGLOBAL CountedGlobalAlloc(UINT flags, std::size_t bytes) {
    if (AllocationFails()) return nullptr;
    HGLOBAL block = GlobalAlloc(flags, bytes == 0 ? 1 : bytes);
    if (block != nullptr) CountLiveBlocks(1);
    return block;
}
void CountedGlobalFree(HGLOBAL block) {
    if (block == nullptr) return;
    CountLiveBlocks(-1);
    GlobalFree(block);
}
}  // namespace

void* AllocateZeroed(std::size_t bytes) { return CountedGlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes); }

void* AllocateFixed(std::size_t bytes) { return CountedGlobalAlloc(GMEM_FIXED, bytes); }

void ReleaseBlock(void* block) { CountedGlobalFree(block); }

// A movable block of 0 bytes is a discarded one, which GlobalLock cannot lock (and GlobalReAlloc to 0
// bytes discards a block): every movable block has at least one byte, as the native heap's have.
MovableBlock AllocateMovable(std::size_t bytes) { return CountedGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes); }

MovableBlock ResizeMovable(MovableBlock block, std::size_t bytes) {
    if (block == nullptr || AllocationFails()) return nullptr;
    return GlobalReAlloc(block, bytes == 0 ? 1 : bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
}

std::size_t MovableSize(MovableBlock block) { return block != nullptr ? GlobalSize(block) : 0; }

void* LockMovable(MovableBlock block) { return block != nullptr ? GlobalLock(block) : nullptr; }

void UnlockMovable(MovableBlock block) {
    if (block != nullptr) GlobalUnlock(block);
}

void ReleaseMovable(MovableBlock block) { CountedGlobalFree(block); }

bool ReadBitmap(void* bitmapHandle, BitmapInfo* info) {
    if (bitmapHandle == nullptr) return false;
    BITMAP bitmap{};
    if (GetObjectA(static_cast<HGDIOBJ>(bitmapHandle), sizeof bitmap, &bitmap) != sizeof bitmap) return false;
    *info = {bitmap.bmWidth, bitmap.bmHeight, bitmap.bmWidthBytes, bitmap.bmBitsPixel, bitmap.bmBits};
    return true;
}

}  // namespace platform
