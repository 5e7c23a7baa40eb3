// Picture into memory block: the checks, the picture locked for reading (through a redrawn 32-bit copy
// when it is held otherwise), the block's address and the span of bytes to write, one pass, unlock.
// A refused call writes nothing.
#include <cstdint>
#include <optional>

#include "host/services.h"
#include "picture/locked_picture.h"
#include "pixelmemory/block_frame.h"
#include "pixelmemory/image_passes.h"
#include "pixelmemory/methods.h"

namespace pixelmemory {
namespace {

// Locks the picture, finds the frame's block bytes for its W × H pixels and, if all is well, lets `write`
// fill them. 1 when the pixels were written, 0 otherwise.
template <typename Write>
std::int32_t WritePicture(void* picture, const BlockFrame& frame, Write write) {
    // What can be refused before the picture's size is known is refused before it is locked (or redrawn).
    if (picture == nullptr || !frame.CanStart()) return 0;
    picture::LockedPicture locked;
    if (!picture::LockPicture32Converting(&locked, picture)) return 0;
    std::int32_t written = 0;
    if (std::uint8_t* block = BlockBytes(frame, locked.width, locked.height); block != nullptr) {
        const PictureRows rows{locked.bits, locked.rowBytes, locked.width, locked.height};
        write(KernelsForImage(frame, rows), rows, block);
        written = 1;
    }
    picture::UnlockPicture(&locked);
    return written;
}

}  // namespace

std::int32_t PackFromPicture(Layout layout, void* picture, void* destination, std::int32_t offset,
                             std::int32_t alphaValue) {
    const auto alpha = static_cast<std::uint8_t>(alphaValue);  // the low 8 bits, whatever the value
    return WritePicture(picture, {destination, offset, BlockShape::Packed, LayoutOf(layout).bytesPerPixel},
                        [&](const Kernels& kernels, const PictureRows& rows, std::uint8_t* block) {
                            PackImage(kernels, layout, rows, block, alpha);
                        });
}

std::int32_t ChannelFromPicture(int channel, void* picture, void* destination, std::int32_t offset,
                                std::int32_t stride) {
    return WritePicture(picture, {destination, offset, BlockShape::Strided, stride},
                        [&](const Kernels& kernels, const PictureRows& rows, std::uint8_t* block) {
                            ChannelImage(kernels, channel, rows, block, stride);
                        });
}

namespace methods {

std::int32_t CopyARGBToMemoryblockEndian(void* picture, void* destination, std::int32_t offset,
                                         std::int32_t littleEndian, std::int32_t alphaValue) {
    // An alpha value outside 0 to 255 means: leave the block's alpha bytes as they are.
    const bool hasAlpha = alphaValue >= 0 && alphaValue <= 255;
    const Layout layout =
        IsTrue(littleEndian) ? (hasAlpha ? Layout::BGRA : Layout::BGRX) : (hasAlpha ? Layout::ARGB : Layout::XRGB);
    return PackFromPicture(layout, picture, destination, offset, alphaValue);
}

}  // namespace methods
}  // namespace pixelmemory
