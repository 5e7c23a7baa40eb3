// Whole-image passes on pictures whose rows are padded (and on unpadded ones, walked as one run): every
// pixel lands in its row, the padding keeps its canary, the block runs straight on from row to row, and
// grey and channel strides of 0, 1, several and negative reach exactly the bytes they name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixelmemory/image_passes.h"

namespace {

using pixelmemory::InstructionSet;
using pixelmemory::Layout;
using pixelmemory::PictureRows;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kCanary = 0xA5;

// Every table this processor can run, cached and streaming.
std::vector<const pixelmemory::Kernels*> SupportedTables() {
    std::vector<const pixelmemory::Kernels*> tables;
    for (InstructionSet set : pixelmemory::kInstructionSets) {
        // Relies on the sets being ordered from lower to higher. A set above the detected one is
        // skipped, because its kernels could hit an instruction the processor doesn't have and end
        // the whole test run.
        if (set > pixelmemory::DetectedInstructionSet()) continue;
        // Keeps the table's address, so KernelsFor must return a reference to a table that
        // outlives this call.
        for (pixelmemory::Stores stores : pixelmemory::kStores) tables.push_back(&pixelmemory::KernelsFor(set, stores));
    }
    return tables;
}

// A picture of width × height with `padding` canary bytes after each row.
struct Picture {
    std::int32_t width, height, padding;
    Bytes bytes;
    // The fill covers pixels and padding alike, and the last row has its padding too: 37 x 3 with
    // 12 bytes of padding takes 160 bytes a row, 480 in all.
    Picture(std::int32_t w, std::int32_t h, std::int32_t pad)
        : width(w), height(h), padding(pad), bytes(static_cast<std::size_t>((4 * w + pad) * h), kCanary) {}
    std::ptrdiff_t rowBytes() const { return 4 * width + padding; }
    // A view into `bytes`, not a copy: it holds only while this Picture lives and `bytes` keeps
    // its storage.
    PictureRows rows() { return {bytes.data(), rowBytes(), width, height}; }
    // Counts pixels row by row and skips the padding. With width 37 and padding 12, pixel 40 is
    // row 1, column 3, at byte 160 + 12 = 172.
    std::uint8_t* pixel(std::int32_t k) { return bytes.data() + k / width * rowBytes() + k % width * 4; }
    // Every padding byte still holds the canary.
    bool PaddingIntact() const {
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t i = 0; i < padding; ++i) {
                if (bytes[static_cast<std::size_t>(y * rowBytes() + 4 * width + i)] != kCanary) return false;
            }
        }
        return true;
    }
};

// Repeatable test bytes. As 29 is odd, i * 29 takes 256 different values before it repeats, and i
// >> 8 shifts each following run of 256 by one, so data taken from 256 bytes too early or too late
// doesn't match. Seed 1 starts 7, 36, 65.
Bytes Sequence(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 29 + seed * 7 + (i >> 8));
    return bytes;
}

struct Shape {
    std::int32_t width, height, padding;
};
// Rows of 37 pixels leave a remainder after steps of 2, 4, 8 or 16 pixels. In the 1 x 5 shape
// every pixel starts a new row, and the shape with padding 0 is one run of 111 pixels.
const Shape kShapes[] = {{37, 3, 12}, {2, 2, 8}, {37, 3, 0}, {1, 5, 4}};

// `table` is the index in SupportedTables(), which goes set by set with the kinds of stores inside
// each set.
std::string Describe(std::size_t table, const Shape& s) {
    return "table " + std::to_string(table) + ", " + std::to_string(s.width) + "x" + std::to_string(s.height) +
           " padding " + std::to_string(s.padding);
}

TEST(ImagePasses, UnpackPutsPixelKOfTheBlockAtRowKDivWidth) {
    const std::vector<const pixelmemory::Kernels*> tables = SupportedTables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (const Shape& s : kShapes) {
            for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
                // Such a layout has a null unpacking kernel, so calling it here would jump through
                // a null pointer.
                if (!pixelmemory::kLayouts[l].readableFromBlock) continue;
                const auto layout = static_cast<Layout>(l);
                const int n = pixelmemory::kLayouts[l].bytesPerPixel;
                SCOPED_TRACE(Describe(t, s) + " " + pixelmemory::kLayouts[l].name);
                const Bytes block = Sequence(static_cast<std::size_t>(s.width * s.height * n), 1);
                Picture picture(s.width, s.height, s.padding);
                pixelmemory::UnpackImage(*tables[t], layout, block.data(), picture.rows());
                for (std::int32_t k = 0; k < s.width * s.height; ++k) {
                    std::uint8_t expected[4];
                    // The reference comes from the plain kernel one pixel at a time, so it depends
                    // on neither the row handling nor the wide steps under test. All four bytes
                    // are compared, the fourth included.
                    pixelmemory::KernelsFor(InstructionSet::Plain).unpack[l](block.data() + k * n, expected, 1);
                    ASSERT_EQ(Bytes(picture.pixel(k), picture.pixel(k) + 4), Bytes(expected, expected + 4)) << k;
                }
                EXPECT_TRUE(picture.PaddingIntact());
            }
        }
    }
}

TEST(ImagePasses, PackWritesPixelKAtOffsetKTimesSize) {
    const std::vector<const pixelmemory::Kernels*> tables = SupportedTables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (const Shape& s : kShapes) {
            for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
                const auto layout = static_cast<Layout>(l);
                const int n = pixelmemory::kLayouts[l].bytesPerPixel;
                SCOPED_TRACE(Describe(t, s) + " " + pixelmemory::kLayouts[l].name);
                Picture picture(s.width, s.height, s.padding);
                // The same pixels without padding, so the expected block is built without going
                // through the picture's row arithmetic.
                const Bytes pixels = Sequence(static_cast<std::size_t>(4 * s.width * s.height), 2);
                for (std::int32_t k = 0; k < s.width * s.height; ++k) {
                    std::copy(pixels.begin() + 4 * k, pixels.begin() + 4 * k + 4, picture.pixel(k));
                }
                const std::size_t size = static_cast<std::size_t>(s.width * s.height * n);
                Bytes block = Sequence(size + 4, 3);  // 4 bytes after the image must stay as they are
                // Starts from the block's own bytes, not zeros: layouts that keep the block's
                // fourth byte leave it as it was, and the comparison of whole blocks then covers
                // those bytes and the four after the image.
                Bytes expected = block;
                pixelmemory::PackImage(*tables[t], layout, picture.rows(), block.data(), 0x5C);
                for (std::int32_t k = 0; k < s.width * s.height; ++k) {
                    pixelmemory::KernelsFor(InstructionSet::Plain)
                        .pack[l](pixels.data() + 4 * k, expected.data() + k * n, 1, 0x5C);
                }
                EXPECT_EQ(block, expected);
                EXPECT_TRUE(picture.PaddingIntact());
            }
        }
    }
}

const std::ptrdiff_t kStrides[] = {0, 1, 2, 4, -1, -3};

// Where sample k of a strided walk lies, from the first byte of a block big enough for the walk.
struct Walk {
    std::ptrdiff_t start;  // the offset that the call is given
    std::ptrdiff_t stride;
    std::size_t blockSize;
    std::ptrdiff_t at(std::int32_t k) const { return start + k * stride; }
};

// Needs a count of at least 1. Stride -3 with 4 samples gives reach 9, start 11 and size 14: the
// samples lie at 11, 8, 5 and 2, leaving bytes 0, 1, 12 and 13 spare. Stride 0 gives start 2 and
// size 5.
Walk WalkFor(std::ptrdiff_t stride, std::int32_t count) {
    const std::ptrdiff_t reach = (count - 1) * (stride < 0 ? -stride : stride);
    const std::ptrdiff_t start = stride < 0 ? reach + 2 : 2;  // two spare bytes before, and after
    return {start, stride, static_cast<std::size_t>(reach + 5)};
}

TEST(ImagePasses, GreyLevelKIsTheByteAtOffsetPlusKTimesStride) {
    // The braces zero the fourth byte of each entry, which the comparison below includes. Level 10
    // becomes 245, 10, 245, 0; since 255 - g never equals g, a pass that ignored the palette would
    // differ at every level.
    pixelmemory::GreyPalette inverse{};
    for (int g = 0; g < 256; ++g) {
        const auto v = static_cast<std::uint8_t>(255 - g);
        inverse.pixels[g][0] = v;
        inverse.pixels[g][1] = static_cast<std::uint8_t>(g);
        inverse.pixels[g][2] = v;
    }
    const std::vector<const pixelmemory::Kernels*> tables = SupportedTables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (const Shape& s : kShapes) {
            for (const std::ptrdiff_t stride : kStrides) {
                // The cast gives both elements one type; with a bare nullptr the list's type could
                // not be deduced.
                for (const pixelmemory::GreyPalette* palette :
                     {static_cast<pixelmemory::GreyPalette*>(nullptr), &inverse}) {
                    SCOPED_TRACE(Describe(t, s) + " stride " + std::to_string(stride) +
                                 (palette != nullptr ? " with a palette" : ""));
                    const Walk walk = WalkFor(stride, s.width * s.height);
                    const Bytes block = Sequence(walk.blockSize, 4);
                    Picture picture(s.width, s.height, s.padding);
                    // The pointer names sample 0, not the lowest byte: for a negative stride it
                    // lies near the block's end and the walk runs down from there.
                    pixelmemory::GreyImage(*tables[t], block.data() + walk.start, stride, palette, picture.rows());
                    for (std::int32_t k = 0; k < s.width * s.height; ++k) {
                        const std::uint8_t g = block[static_cast<std::size_t>(walk.at(k))];
                        // Without a palette the level fills the three colour bytes and the fourth
                        // must be 0, not the canary the picture was filled with.
                        const Bytes expected =
                            palette != nullptr ? Bytes(palette->pixels[g], palette->pixels[g] + 4) : Bytes{g, g, g, 0};
                        ASSERT_EQ(Bytes(picture.pixel(k), picture.pixel(k) + 4), expected) << k;
                    }
                    EXPECT_TRUE(picture.PaddingIntact());
                }
            }
        }
    }
}

TEST(ImagePasses, ChannelByteKGoesToOffsetPlusKTimesStrideAndNothingElse) {
    const std::vector<const pixelmemory::Kernels*> tables = SupportedTables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (const Shape& s : kShapes) {
            for (const std::ptrdiff_t stride : kStrides) {
                for (int channel = 0; channel < 3; ++channel) {
                    SCOPED_TRACE(Describe(t, s) + " stride " + std::to_string(stride) + " channel " +
                                 std::to_string(channel));
                    Picture picture(s.width, s.height, s.padding);
                    const Bytes pixels = Sequence(static_cast<std::size_t>(4 * s.width * s.height), 5);
                    for (std::int32_t k = 0; k < s.width * s.height; ++k) {
                        std::copy(pixels.begin() + 4 * k, pixels.begin() + 4 * k + 4, picture.pixel(k));
                    }
                    const Walk walk = WalkFor(stride, s.width * s.height);
                    Bytes block = Sequence(walk.blockSize, 6);
                    Bytes expected = block;
                    for (std::int32_t k = 0; k < s.width * s.height; ++k) {  // in order: the last write remains
                        // With stride 0 all samples land on offset 2, so in the 2 x 2 shape pixel
                        // 3's byte must remain. This holds the pass to pixel order across rows as
                        // well as within them.
                        expected[static_cast<std::size_t>(walk.at(k))] =
                            pixels[static_cast<std::size_t>(4 * k + channel)];
                    }
                    pixelmemory::ChannelImage(*tables[t], channel, picture.rows(), block.data() + walk.start, stride);
                    // Compares the whole block, so a write into the gaps between samples or the
                    // spare bytes at either end shows up too.
                    EXPECT_EQ(block, expected);
                }
            }
        }
    }
}

}  // namespace
