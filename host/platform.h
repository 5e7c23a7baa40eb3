// What the plug-ins need from the operating system: heap blocks for working memory and the geometry of
// a locked picture's bitmap. On Windows these are global memory and GDI; natively a heap with the same
// contract and the host's bitmap record. Nothing outside host/ knows which one it runs on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A fixed, zero-filled block of `bytes` bytes (at least one), or null when memory is short.
void* AllocateZeroed(std::size_t bytes);
// The same without the zero fill, for a caller that writes the bytes itself at once.
void* AllocateFixed(std::size_t bytes);
void ReleaseBlock(void* block);  // null is ignored

// A movable block: a handle that is locked to reach the bytes and can be resized. New blocks and the
// bytes that growing adds are zero-filled. A block always has at least one byte: asked for 0 bytes, it
// gets (and reports) 1, so that every block can be locked.
using MovableBlock = void*;
MovableBlock AllocateMovable(std::size_t bytes);
// The resized block, or null when memory is short; the old handle then stays valid and unchanged.
MovableBlock ResizeMovable(MovableBlock block, std::size_t bytes);
std::size_t MovableSize(MovableBlock block);  // 0 for null
void* LockMovable(MovableBlock block);        // the block's first byte, or null
void UnlockMovable(MovableBlock block);
void ReleaseMovable(MovableBlock block);  // null is ignored

// The geometry and pixel address of the bitmap behind a kind-7 picture description.
struct BitmapInfo {
    std::int32_t width;
    std::int32_t height;
    std::int32_t rowBytes;
    std::int32_t bitsPerPixel;
    void* bits;
};
// False for a null or unknown handle.
bool ReadBitmap(void* bitmapHandle, BitmapInfo* info);

}  // namespace platform
