// Memory block to new picture: the checks, the block's address, the new picture, one pass.
//
// Everything that can fail is settled before the picture is made (the arguments, the block's address,
// the span of bytes to read), so a refused call creates nothing; only the picture's own creation can
// fail after that, and the picture layer then leaves nothing behind.
#include <cstdint>
#include <optional>

#include "host/services.h"
#include "picture/locked_picture.h"
#include "pixelmemory/block_span.h"
#include "pixelmemory/grey_palette.h"
#include "pixelmemory/image_passes.h"
#include "pixelmemory/methods.h"

namespace pixelmemory {
namespace {

// The block's bytes from `offset` on, if the host gives the block's address and every byte of `span`
// after it is an address; null otherwise.
const std::uint8_t* BlockBytes(void* block, std::int32_t offset, const std::optional<BlockSpan>& span) {
    if (block == nullptr || !span) return nullptr;
    const auto* base = static_cast<const std::uint8_t*>(host::memoryBlockGetPtr(block));
    if (base == nullptr || !SpanFits(reinterpret_cast<std::uintptr_t>(base), *span)) return nullptr;
    return base + offset;
}

// The kernels that fill a new picture of this size (4 bytes a pixel) from block pixels of
// `bytesPerPixel` bytes.
const Kernels& KernelsForPicture(const PictureRows& rows, int bytesPerPixel) {
    return KernelsForPass(static_cast<std::uint64_t>(rows.width) * static_cast<std::uint64_t>(rows.height),
                          4 + static_cast<unsigned>(bytesPerPixel));
}

// Makes the width × height picture, lets `fill` write its rows, and hands it over; null when it cannot
// be made at that size.
template <typename Fill>
void* NewPicture(std::int32_t width, std::int32_t height, Fill fill) {
    picture::OutputPicture output;
    if (!picture::CreateOutputPicture(&output, width, height)) return nullptr;
    if (output.width != width || output.height != height || output.bits == nullptr) {
        // Not the picture asked for: writing the block's rows into it would miss or overrun its rows.
        host::REALUnlockObject(picture::FinishOutputPicture(&output));
        return nullptr;
    }
    fill(PictureRows{output.bits, output.rowBytes, width, height});
    return picture::FinishOutputPicture(&output);
}

void* UnpackToPicture(Layout layout, void* source, std::int32_t offset, std::int32_t width, std::int32_t height) {
    const std::uint8_t* block =
        BlockBytes(source, offset, PackedSpan(offset, width, height, LayoutOf(layout).bytesPerPixel));
    if (block == nullptr) return nullptr;
    return NewPicture(width, height, [&](const PictureRows& rows) {
        UnpackImage(KernelsForPicture(rows, LayoutOf(layout).bytesPerPixel), layout, block, rows);
    });
}

void* GreyToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height, std::int32_t stride,
                    const GreyPalette* palette) {
    const std::uint8_t* grey = BlockBytes(source, offset, StridedSpan(offset, width, height, stride));
    if (grey == nullptr) return nullptr;
    return NewPicture(width, height, [&](const PictureRows& rows) {
        // The streaming grey kernel reads one byte a pixel; strided levels go through the plain one.
        GreyImage(KernelsForPicture(rows, 1), grey, stride, palette, rows);
    });
}

// Elements 0 to the array's upper bound, at most 256 of them, held to 0 to 255; 0 for the levels past
// the bound. A nil array counts as empty and is not handed to the host. False when the host cannot give
// the bound or an element that is needed: reading either as 0 would give a wrong picture.
bool ReadLevels(void* array, std::uint8_t (&levels)[256]) {
    for (std::uint8_t& level : levels) level = 0;
    if (array == nullptr) return true;
    const std::optional<std::int32_t> upperBound = host::RuntimeUBound(array);
    if (!upperBound) return false;
    for (std::int32_t i = 0; i <= *upperBound && i < 256; ++i) {
        const std::optional<std::int32_t> element = host::RuntimeDirectReadIntArray(array, i);
        if (!element) return false;
        levels[i] = HeldLevel(*element);
    }
    return true;
}

}  // namespace

namespace methods {

template <Layout L>
void* MemoryblockToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height) {
    static_assert(static_cast<std::size_t>(L) < kUnpackedLayoutCount, "only RGB through BGRA are read from blocks");
    return UnpackToPicture(L, source, offset, width, height);
}
template void* MemoryblockToPicture<Layout::ARGB>(void*, std::int32_t, std::int32_t, std::int32_t);
template void* MemoryblockToPicture<Layout::ABGR>(void*, std::int32_t, std::int32_t, std::int32_t);
template void* MemoryblockToPicture<Layout::BGRA>(void*, std::int32_t, std::int32_t, std::int32_t);
template void* MemoryblockToPicture<Layout::RGBA>(void*, std::int32_t, std::int32_t, std::int32_t);
template void* MemoryblockToPicture<Layout::BGR>(void*, std::int32_t, std::int32_t, std::int32_t);
template void* MemoryblockToPicture<Layout::RGB>(void*, std::int32_t, std::int32_t, std::int32_t);

void* MemoryblockARGBToPictureEndian(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t littleEndian) {
    // ARGB words stored little-endian lie in memory as BGRA.
    return UnpackToPicture(IsTrue(littleEndian) ? Layout::BGRA : Layout::ARGB, source, offset, width, height);
}

void* MemoryblockGrayToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                               std::int32_t pixelByteSize) {
    return GreyToPicture(source, offset, width, height, pixelByteSize, nullptr);
}

void* MemoryblockGrayToPictureScaled(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t pixelByteSize, std::int32_t red, std::int32_t blue,
                                     std::int32_t green) {
    // The parameter declared Blue drives green and the one declared Green drives blue.
    const GreyPalette palette = ScaledPalette(red, /*green=*/blue, /*blue=*/green);
    return GreyToPicture(source, offset, width, height, pixelByteSize, &palette);
}

void* MemoryblockGrayToPictureTables(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t pixelByteSize, void* red, void* blue, void* green) {
    // Read once, before the pass, and only for a call that can go on. As in the scaled form, the array
    // declared Blue() feeds green and the one declared Green() feeds blue.
    if (source == nullptr || !StridedSpan(offset, width, height, pixelByteSize)) return nullptr;
    std::uint8_t redLevels[256], greenLevels[256], blueLevels[256];
    if (!ReadLevels(red, redLevels) || !ReadLevels(blue, greenLevels) || !ReadLevels(green, blueLevels)) {
        return nullptr;
    }
    const GreyPalette palette = TablePalette(redLevels, greenLevels, blueLevels);
    return GreyToPicture(source, offset, width, height, pixelByteSize, &palette);
}

}  // namespace methods
}  // namespace pixelmemory
