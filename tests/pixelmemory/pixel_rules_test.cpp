// The pixel rules on literal bytes, for the plain kernels and for every table the processor can run:
// each layout's channel order (the cases where a swapped pair shows), the fourth byte 0, the alpha and
// kept bytes, and the grey palettes' arithmetic.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "pixelmemory/grey_palette.h"
#include "pixelmemory/kernels.h"

namespace {

using pixelmemory::InstructionSet;
using pixelmemory::Layout;
using Bytes = std::vector<std::uint8_t>;

// Yields the tables this processor can run by keeping the entries that compare no higher than the
// detected set. This relies on the enumerators being ordered so that a processor with one set can
// also run those below it; a set out of order would be left out of the tests or run where its
// instructions don't exist.
std::vector<InstructionSet> SupportedSets() {
    std::vector<InstructionSet> sets;
    for (InstructionSet set : pixelmemory::kInstructionSets) {
        if (set <= pixelmemory::DetectedInstructionSet()) sets.push_back(set);
    }
    return sets;
}

// A run long enough for every set's wide steps, its pixels all the same: 40 copies of `pixel`.
Bytes Repeated(const Bytes& pixel, std::size_t count = 40) {
    // The pixel's own length sets the stride, so the same helper builds runs of 3-byte and 4-byte
    // pixels.
    Bytes run;
    for (std::size_t i = 0; i < count; ++i) run.insert(run.end(), pixel.begin(), pixel.end());
    return run;
}

// One layout with a block pixel of 3 or 4 bytes and the picture pixel it must become. For RGB,
// block bytes 11 22 33 turn into 33 22 11 00, since the picture stores blue first.
struct UnpackCase {
    Layout layout;
    Bytes block;    // one block pixel
    Bytes picture;  // blue, green, red, fourth byte
};

// Alpha 0xEE in every 4-byte case: it must not reach the picture.
const UnpackCase kUnpackCases[] = {
    {Layout::RGB, {0x11, 0x22, 0x33}, {0x33, 0x22, 0x11, 0}},
    {Layout::BGR, {0x11, 0x22, 0x33}, {0x11, 0x22, 0x33, 0}},
    {Layout::ARGB, {0xEE, 0x20, 0x30, 0x40}, {0x40, 0x30, 0x20, 0}},
    {Layout::ABGR, {0xEE, 0x20, 0x30, 0x40}, {0x20, 0x30, 0x40, 0}},
    {Layout::BGRA, {0x10, 0x20, 0x30, 0xEE}, {0x10, 0x20, 0x30, 0}},
    {Layout::RGBA, {0x10, 0x20, 0x30, 0xEE}, {0x30, 0x20, 0x10, 0}},
};

TEST(PixelRules, UnpackLayouts) {
    for (InstructionSet set : SupportedSets()) {
        for (const UnpackCase& c : kUnpackCases) {
            SCOPED_TRACE(std::string(pixelmemory::NameOf(set)) + " " + pixelmemory::LayoutOf(c.layout).name);
            const Bytes block = Repeated(c.block);
            // Filled with 0xCD so that a fourth byte the kernel skips shows up as 0xCD instead of
            // the 0 it must write.
            Bytes picture(40 * 4, 0xCD);
            // The enumerator's value is the index into the kernel table, so the order of Layout
            // and the order of the table must change together.
            pixelmemory::KernelsFor(set).unpack[static_cast<int>(c.layout)](block.data(), picture.data(), 40);
            EXPECT_EQ(picture, Repeated(c.picture));
        }
    }
}

struct PackCase {
    Layout layout;
    std::uint8_t alpha;
    Bytes block;  // what AA BB CC DD becomes from the picture pixel red 11, green 22, blue 33
};

// The alpha argument is 0x80 even for layouts that don't store it, so a stray write would show.
// The X layouts must leave their fourth byte as the block had it: AA when it comes first, DD when
// it comes last.
const PackCase kPackCases[] = {
    {Layout::RGB, 0x80, {0x11, 0x22, 0x33, 0xDD}},  {Layout::BGR, 0x80, {0x33, 0x22, 0x11, 0xDD}},
    {Layout::ARGB, 0xFF, {0xFF, 0x11, 0x22, 0x33}}, {Layout::ABGR, 0x80, {0x80, 0x33, 0x22, 0x11}},
    {Layout::RGBA, 0x80, {0x11, 0x22, 0x33, 0x80}}, {Layout::BGRA, 0x80, {0x33, 0x22, 0x11, 0x80}},
    {Layout::XRGB, 0x80, {0xAA, 0x11, 0x22, 0x33}}, {Layout::XBGR, 0x80, {0xAA, 0x33, 0x22, 0x11}},
    {Layout::RGBX, 0x80, {0x11, 0x22, 0x33, 0xDD}}, {Layout::BGRX, 0x80, {0x33, 0x22, 0x11, 0xDD}},
    {Layout::ARGB, 0x00, {0x00, 0x11, 0x22, 0x33}},
};

TEST(PixelRules, PackLayoutsIntoAFilledBlock) {
    const Bytes before = {0xAA, 0xBB, 0xCC, 0xDD};
    for (InstructionSet set : SupportedSets()) {
        for (const PackCase& c : kPackCases) {
            const pixelmemory::PackedLayout& layout = pixelmemory::LayoutOf(c.layout);
            SCOPED_TRACE(std::string(pixelmemory::NameOf(set)) + " " + layout.name);
            // One pixel alone shows the byte after a 3-byte pixel untouched; 40 show the wide steps.
            for (const std::size_t count : {std::size_t{1}, std::size_t{40}}) {
                // The picture's fourth byte, 0x99, is in no expected block, so a kernel that
                // copies it fails.
                const Bytes picture = Repeated({0x33, 0x22, 0x11, 0x99}, count);
                Bytes block = Repeated(before, count);
                pixelmemory::KernelsFor(set).pack[static_cast<int>(c.layout)](picture.data(), block.data(), count,
                                                                              c.alpha);
                // Pixels are packed at the layout's own stride while the buffer has 4 bytes for
                // each. Forty RGB pixels fill the first 120 of 160 bytes, and the last 40 must
                // still hold AA BB CC DD.
                Bytes expected = Repeated(before, count);
                for (std::size_t i = 0; i < count; ++i) {
                    for (int b = 0; b < layout.bytesPerPixel; ++b) expected[i * layout.bytesPerPixel + b] = c.block[b];
                }
                if (count == 1) expected = c.block;
                EXPECT_EQ(block, expected) << count << " pixels";
            }
        }
    }
}

TEST(PixelRules, GreyLevelsAndChannels) {
    Bytes levels(40);
    // The values wrap past 255 (i = 37 gives 260, stored as 4) but all 40 differ, so a pixel
    // written to the wrong place shows.
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (InstructionSet set : SupportedSets()) {
        SCOPED_TRACE(pixelmemory::NameOf(set));
        const pixelmemory::Kernels& kernels = pixelmemory::KernelsFor(set);
        Bytes picture(levels.size() * 4, 0xCD);
        kernels.grey(levels.data(), picture.data(), levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(Bytes(picture.begin() + 4 * i, picture.begin() + 4 * i + 4),
                      (Bytes{levels[i], levels[i], levels[i], 0}));
        }
        // Reading any colour channel of a grey picture must give the levels back. Equal channels
        // can't reveal a wrong index, which is why the coloured run follows.
        for (int channel = 0; channel < 3; ++channel) {
            Bytes channelBytes(levels.size(), 0xCD);
            kernels.channel[channel](picture.data(), channelBytes.data(), levels.size());
            EXPECT_EQ(channelBytes, levels) << "channel " << channel;
        }
        // Channel indices follow the picture's byte order: 0 reads blue 0x33, 1 green 0x22 and 2
        // red 0x11.
        const Bytes colours = Repeated({0x33, 0x22, 0x11, 0x99});
        for (int channel = 0; channel < 3; ++channel) {
            Bytes channelBytes(40, 0xCD);
            kernels.channel[channel](colours.data(), channelBytes.data(), 40);
            EXPECT_EQ(channelBytes, Bytes(40, colours[channel])) << "channel " << channel;
        }
    }
}

struct ScaleCase {
    std::int32_t multiplier;
    std::uint8_t grey;
    std::uint8_t level;
};

// The level is multiplier × grey / 256, held to 0..255: 255 × 255 = 65025 gives 254, and 512 × 128
// gives 256, held to 255. The product needs more than 32 bits: 8421505 × 255 is 2147483775, just
// past the largest int32, and would turn negative and give 0 if it wrapped.
TEST(GreyPalettes, ScaledLevelDropsTheFractionAndHoldsTheRange) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const ScaleCase cases[] = {
        {256, 0, 0},     {256, 200, 200}, {256, 255, 255}, {255, 255, 254},     {255, 1, 0}, {512, 127, 254},
        {512, 128, 255}, {512, 255, 255}, {-1, 255, 0},    {-256, 10, 0},       {0, 255, 0}, {kMax, 1, 255},
        {kMax, 0, 0},    {kMin, 255, 0},  {kMin, 0, 0},    {8421505, 255, 255}, {100, 3, 1},
    };
    for (const ScaleCase& c : cases) {
        EXPECT_EQ(pixelmemory::ScaledLevel(c.multiplier, c.grey), c.level) << c.multiplier << " × " << int(c.grey);
    }
}

TEST(GreyPalettes, ChannelsComeFromTheirOwnSource) {
    const pixelmemory::GreyPalette scaled = pixelmemory::ScaledPalette(/*red=*/256, /*green=*/128, /*blue=*/0);
    // Grey 200 gives red 200 × 256 / 256 = 200, green 200 × 128 / 256 = 100 and blue 0, stored
    // blue first.
    EXPECT_EQ(Bytes(scaled.pixels[200], scaled.pixels[200] + 4), (Bytes{0, 100, 200, 0}));

    std::uint8_t red[256], green[256], blue[256];
    // The three tables differ at entry 10 (red 10, green 245, blue 5), so a swapped source changes
    // the pixel checked below.
    for (int i = 0; i < 256; ++i) {
        red[i] = static_cast<std::uint8_t>(i);
        green[i] = static_cast<std::uint8_t>(255 - i);
        blue[i] = static_cast<std::uint8_t>(i / 2);
    }
    const pixelmemory::GreyPalette tables = pixelmemory::TablePalette(red, green, blue);
    EXPECT_EQ(Bytes(tables.pixels[10], tables.pixels[10] + 4), (Bytes{5, 245, 10, 0}));
    EXPECT_EQ(pixelmemory::HeldLevel(-5), 0);
    EXPECT_EQ(pixelmemory::HeldLevel(300), 255);
    EXPECT_EQ(pixelmemory::HeldLevel(77), 77);
}

}  // namespace
