// Memory block to new picture: the checks, the block's address, the new picture, one pass.
//
// Everything that can fail is settled before the picture is made (the arguments, the block's address,
// the span of bytes to read), so a refused call creates nothing; only the picture's own creation can
// fail after that, and the picture layer then leaves nothing behind.
#include <cstdint>
#include <optional>

#include "host/services.h"
#include "picture/locked_picture.h"
#include "pixelmemory/block_frame.h"
#include "pixelmemory/grey_palette.h"
#include "pixelmemory/image_passes.h"
#include "pixelmemory/methods.h"

namespace pixelmemory {
namespace {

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

}  // namespace

void* UnpackToPicture(Layout layout, void* source, std::int32_t offset, std::int32_t width, std::int32_t height) {
    const BlockFrame frame{source, offset, BlockShape::Packed, LayoutOf(layout).bytesPerPixel};
    const std::uint8_t* block = BlockBytes(frame, width, height);
    if (block == nullptr) return nullptr;
    return NewPicture(width, height,
                      [&](const PictureRows& rows) { UnpackImage(KernelsForImage(frame, rows), layout, block, rows); });
}

namespace {

// How a grey method maps its levels: as they are (no palette), through a palette, or not at all when the
// host could not give what the palette is made of.
struct GreyLevels {
    bool readable = true;
    std::optional<GreyPalette> palette;
};

// Grey levels `stride` bytes apart into a new picture, through what `palette()` answers. The palette is
// asked for once the block's bytes are found.
template <typename Palette>
void* GreyToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height, std::int32_t stride,
                    Palette palette) {
    const BlockFrame frame{source, offset, BlockShape::Strided, stride};
    const std::uint8_t* grey = BlockBytes(frame, width, height);
    if (grey == nullptr) return nullptr;
    const GreyLevels levels = palette();
    if (!levels.readable) return nullptr;
    return NewPicture(width, height, [&](const PictureRows& rows) {
        // The streaming grey kernel reads one byte a pixel; strided levels go through the plain one.
        GreyImage(KernelsForImage(frame, rows), grey, stride, levels.palette ? &*levels.palette : nullptr, rows);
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

void* MemoryblockARGBToPictureEndian(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t littleEndian) {
    // ARGB words stored little-endian lie in memory as BGRA.
    return UnpackToPicture(IsTrue(littleEndian) ? Layout::BGRA : Layout::ARGB, source, offset, width, height);
}

void* MemoryblockGrayToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                               std::int32_t pixelByteSize) {
    return GreyToPicture(source, offset, width, height, pixelByteSize, [] { return GreyLevels{}; });
}

void* MemoryblockGrayToPictureScaled(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t pixelByteSize, std::int32_t red, std::int32_t blue,
                                     std::int32_t green) {
    // The parameter declared Blue drives green and the one declared Green drives blue.
    return GreyToPicture(source, offset, width, height, pixelByteSize, [&] {
        return GreyLevels{true, ScaledPalette(red, /*green=*/blue, /*blue=*/green)};
    });
}

void* MemoryblockGrayToPictureTables(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t pixelByteSize, void* red, void* blue, void* green) {
    // Read once, before the pass, and only for a call that can go on. As in the scaled form, the array
    // declared Blue() feeds green and the one declared Green() feeds blue.
    return GreyToPicture(source, offset, width, height, pixelByteSize, [&] {
        std::uint8_t redLevels[256], greenLevels[256], blueLevels[256];
        if (!ReadLevels(red, redLevels) || !ReadLevels(blue, greenLevels) || !ReadLevels(green, blueLevels)) {
            return GreyLevels{false, std::nullopt};
        }
        return GreyLevels{true, TablePalette(redLevels, greenLevels, blueLevels)};
    });
}

}  // namespace methods
}  // namespace pixelmemory
