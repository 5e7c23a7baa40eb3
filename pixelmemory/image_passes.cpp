/*
 * Carries a whole picture to or from a plain block by cutting it into runs and giving each run to
 * a row kernel. RunsOf decides the cut, ForEachRun steps through the runs from row 0 on, and each
 * public pass supplies a lambda that turns a run's first pixel index into a block address. When
 * the kernel table streams, one fence follows the last run, so the stores are ordered before the
 * pass returns.
 */
#include "pixelmemory/image_passes.h"

namespace pixelmemory {
namespace {

// Rows without padding are one long row: fewer kernel calls and tails on small pictures.
struct Runs {
    std::size_t pixels;     // per run
    std::int32_t count;     // runs
    std::ptrdiff_t stride;  // picture bytes from one run to the next
};

Runs RunsOf(const PictureRows& picture) {
    const auto width = static_cast<std::size_t>(picture.width);
    // A picture 100 wide and 50 tall with rowBytes 400 becomes one run of 5000 pixels; with 416 it
    // stays 50 runs of 100, and the 16 bytes after each row are left alone. A negative rowBytes
    // fails the test too, so such a picture is walked row by row.
    if (picture.rowBytes == static_cast<std::ptrdiff_t>(4 * width)) {
        return {width * static_cast<std::size_t>(picture.height), 1, 0};
    }
    return {width, picture.height, picture.rowBytes};
}

// Calls row(pictureRow, firstPixelIndex, pixels) for each run in order; a pass of streaming kernels
// ends with the fence that orders their stores.
template <typename Row>
void ForEachRun(const Kernels& kernels, const PictureRows& picture, Row row) {
    const Runs runs = RunsOf(picture);
    std::uint8_t* bits = picture.bits;
    for (std::int32_t r = 0; r < runs.count; ++r, bits += runs.stride) {
        // The index counts pixels without padding: with rowBytes 416, run 2 starts 832 bytes into
        // the picture but at pixel 200 of the block.
        row(bits, static_cast<std::ptrdiff_t>(r) * static_cast<std::ptrdiff_t>(runs.pixels), runs.pixels);
    }
    if (kernels.streaming) FenceStreamingStores();
}

}  // namespace

void UnpackImage(const Kernels& kernels, Layout layout, const std::uint8_t* block, const PictureRows& picture) {
    UnpackRow* const kernel = kernels.unpack[static_cast<int>(layout)];
    const std::ptrdiff_t bytesPerPixel = LayoutOf(layout).bytesPerPixel;
    ForEachRun(kernels, picture, [&](std::uint8_t* row, std::ptrdiff_t first, std::size_t pixels) {
        kernel(block + first * bytesPerPixel, row, pixels);
    });
}

void GreyImage(const Kernels& kernels, const std::uint8_t* grey, std::ptrdiff_t stride, const GreyPalette* palette,
               const PictureRows& picture) {
    ForEachRun(kernels, picture, [&](std::uint8_t* row, std::ptrdiff_t first, std::size_t pixels) {
        // With a negative stride this offset is negative as well, so later runs start at lower
        // addresses.
        const std::uint8_t* levels = grey + first * stride;
        if (palette != nullptr) {
            GreyPaletteRow(levels, stride, row, pixels, *palette);
        } else if (stride == 1) {
            kernels.grey(levels, row, pixels);
        } else {
            GreyStridedRow(levels, stride, row, pixels);
        }
    });
}

void PackImage(const Kernels& kernels, Layout layout, const PictureRows& picture, std::uint8_t* block,
               std::uint8_t alpha) {
    PackRow* const kernel = kernels.pack[static_cast<int>(layout)];
    const std::ptrdiff_t bytesPerPixel = LayoutOf(layout).bytesPerPixel;
    ForEachRun(kernels, picture, [&](std::uint8_t* row, std::ptrdiff_t first, std::size_t pixels) {
        kernel(row, block + first * bytesPerPixel, pixels, alpha);
    });
}

void ChannelImage(const Kernels& kernels, int channel, const PictureRows& picture, std::uint8_t* block,
                  std::ptrdiff_t stride) {
    ForEachRun(kernels, picture, [&](std::uint8_t* row, std::ptrdiff_t first, std::size_t pixels) {
        if (stride == 1) {
            kernels.channel[channel](row, block + first, pixels);
        } else {
            ChannelStridedRow(row, channel, block + first * stride, stride, pixels);
        }
    });
}

}  // namespace pixelmemory
