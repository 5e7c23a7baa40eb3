// The worked values of the pixel rules through the plug-in, at every depth combination: 32 and 24 bits
// as they are, and a picture of grey levels (8 bits) through its redrawn copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/composer/composer_fixture.h"

namespace composertest {
namespace {

// Runs tables of hand-worked pixel values through Combine and compares the whole destination
// picture with the expected pixels. One table drives the combine with a mask picture, the other
// the two combines that take a single colour and no mask. Both tests loop over the depths and
// build fresh pictures for each combination, because Combine writes its result into the
// destination.
constexpr std::int32_t kNone = -1;

// Holds for levels 0 to 255, where 0x80 gives 0x808080; a larger level would carry into the next
// channel.
std::uint32_t Grey(std::uint32_t level) { return level * 0x010101; }

// One channel value in all three channels of a pixel.
struct MaskWorked {
    std::uint32_t m, d, i, result;
};
// The result is (m * d + (255 - m) * i) / 255, rounded down: {64, 100, 200} gives (6400 + 38200) /
// 255 = 174.9, so 174.
constexpr MaskWorked kMaskWorked[] = {
    {255, 17, 230, 17}, {0, 17, 230, 230},  {128, 0, 255, 127},  {128, 255, 0, 128},
    {1, 0, 255, 254},   {254, 255, 0, 254}, {64, 100, 200, 174},
};

TEST_F(ComposerTest, TheMaskCombineGivesTheWorkedValuesAtAllEighteenDepths) {
    const auto count = static_cast<std::int32_t>(std::size(kMaskWorked));
    std::vector<std::uint32_t> image, mask, destination, expected;
    for (const MaskWorked& w : kMaskWorked) {
        image.push_back(Grey(w.i));
        mask.push_back(Grey(w.m));
        destination.push_back(Grey(w.d) | 0x5A000000);  // a fourth byte that must become 0
        expected.push_back(Grey(w.result));
    }
    for (std::int32_t imageDepth : {32, 24, 8}) {
        for (std::int32_t maskDepth : {32, 24, 8}) {
            for (std::int32_t destinationDepth : {32, 24}) {
                void* d = NewPicture(count, 1, destinationDepth, destination);
                void* i = NewPicture(count, 1, imageDepth, image);
                void* m = NewPicture(count, 1, maskDepth, mask);
                // Both colours are given along with the mask, and the expected values hold only if
                // they have no effect.
                ASSERT_TRUE(Combine(d, i, m, {0, 0, 0, 0, count, 1}, false, 0x123456, 0x654321));
                EXPECT_EQ(host.Pixels(d), expected)
                    << "image " << imageDepth << ", mask " << maskDepth << ", destination " << destinationDepth;
            }
        }
    }
}

struct ColourWorked {
    const char* what;
    Rule rule;
    std::uint32_t image, destination, colour, result;
};
// ForeColour weights by the image's grey, the byte sum over 3 rounded down: 0x5A3C1E gives 180 / 3
// = 60, and 60 * 200 / 255 leaves 47, or 0x2F. MaskColour uses each channel of the colour as the
// weight of the destination.
const ColourWorked kColourWorked[] = {
    {"black image: the colour exactly", Rule::ForeColour, 0x000000, 0x336699, 0xC08040, 0xC08040},
    {"white image: the destination stays", Rule::ForeColour, 0xFFFFFF, 0x336699, 0xC08040, 0x336699},
    {"grey 254, not 255", Rule::ForeColour, 0xFEFFFF, 0x000000, 0xFFFFFF, 0x010101},
    {"grey 60 of (30, 60, 90)", Rule::ForeColour, 0x5A3C1E, 0xC8C8C8, 0x000000, 0x2F2F2F},
    {"the same byte sum, the same grey", Rule::ForeColour, 0x1E3C5A, 0xC8C8C8, 0x000000, 0x2F2F2F},
    {"pure red on black", Rule::ForeColour, 0x000000, 0x00FF00, 0xFF0000, 0xFF0000},
    {"weights 128 towards the image", Rule::MaskColour, 0xFFFFFF, 0x000000, 0x808080, 0x7F7F7F},
    {"weights 128 towards the destination", Rule::MaskColour, 0x000000, 0xFFFFFF, 0x808080, 0x808080},
    {"weights 0: a copy", Rule::MaskColour, 0x123456, 0xABCDEF, 0x000000, 0x123456},
    {"weights 255: nothing changes", Rule::MaskColour, 0x123456, 0xABCDEF, 0xFFFFFF, 0xABCDEF},
};

TEST_F(ComposerTest, TheColourCombinesGiveTheWorkedValuesAtAllSixDepths) {
    for (const ColourWorked& w : kColourWorked) {
        // True when all three channels equal the lowest one, so 0xFEFFFF is left out at 8 bits.
        const bool grey = w.image == Grey(w.image & 0xFF);
        for (std::int32_t imageDepth : {32, 24, 8}) {
            if (imageDepth == 8 && !grey) continue;  // an 8-bit picture holds grey levels only
            for (std::int32_t destinationDepth : {32, 24}) {
                void* d =
                    NewPicture(5, 2, destinationDepth, std::vector<std::uint32_t>(10, w.destination | 0x77000000));
                void* i = NewPicture(5, 2, imageDepth, std::vector<std::uint32_t>(10, w.image | 0x88000000));
                const auto colour = static_cast<std::int32_t>(w.colour);
                // Just one colour is set per case. The other is kNone and not 0, since black is a
                // real colour in this table.
                ASSERT_TRUE(Combine(d, i, nullptr, {0, 0, 0, 0, 5, 2}, true,
                                    w.rule == Rule::ForeColour ? colour : kNone,
                                    w.rule == Rule::MaskColour ? colour : kNone));
                EXPECT_EQ(host.Pixels(d), std::vector<std::uint32_t>(10, w.result))
                    << w.what << ", image " << imageDepth << ", destination " << destinationDepth;
            }
        }
    }
}

}  // namespace
}  // namespace composertest
