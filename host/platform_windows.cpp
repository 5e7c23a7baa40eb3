// The Windows platform layer: global memory for working blocks, GDI for bitmap geometry.
#include <windows.h>

#include "host/platform.h"

namespace platform {

void* AllocateZeroed(std::size_t bytes) { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes == 0 ? 1 : bytes); }

void* AllocateFixed(std::size_t bytes) { return GlobalAlloc(GMEM_FIXED, bytes == 0 ? 1 : bytes); }

void ReleaseBlock(void* block) {
    if (block != nullptr) GlobalFree(block);
}

// A movable block of 0 bytes is a discarded one, which GlobalLock cannot lock (and GlobalReAlloc to 0
// bytes discards a block): every movable block has at least one byte, as the native heap's have.
MovableBlock AllocateMovable(std::size_t bytes) {
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes == 0 ? 1 : bytes);
}

MovableBlock ResizeMovable(MovableBlock block, std::size_t bytes) {
    if (block == nullptr) return nullptr;
    return GlobalReAlloc(block, bytes == 0 ? 1 : bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
}

std::size_t MovableSize(MovableBlock block) { return block != nullptr ? GlobalSize(block) : 0; }

void* LockMovable(MovableBlock block) { return block != nullptr ? GlobalLock(block) : nullptr; }

void UnlockMovable(MovableBlock block) {
    if (block != nullptr) GlobalUnlock(block);
}

void ReleaseMovable(MovableBlock block) {
    if (block != nullptr) GlobalFree(block);
}

bool ReadBitmap(void* bitmapHandle, BitmapInfo* info) {
    if (bitmapHandle == nullptr) return false;
    BITMAP bitmap{};
    if (GetObjectA(static_cast<HGDIOBJ>(bitmapHandle), sizeof bitmap, &bitmap) != sizeof bitmap) return false;
    *info = {bitmap.bmWidth, bitmap.bmHeight, bitmap.bmWidthBytes, bitmap.bmBitsPixel, bitmap.bmBits};
    return true;
}

}  // namespace platform
