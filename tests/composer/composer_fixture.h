// ComposerPlugin loaded in the simulated host, with its declarations, pictures made from colours, and a
// plain model of what a call must do to the destination: every destination pixel whose paired source
// pixel lies inside the source gets the rule applied, in 64-bit coordinates, all else stays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/declarations.h"
#include "tests/support/plugin_fixture.h"

namespace composertest {

using namespace declarations::composer;

// A picture as the model sees it: colours 0xRRGGBB row by row (a 32-bit picture's fourth byte in bits
// 24 to 31), as testhost::SimHost::Pixels gives them.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 32;
    std::vector<std::uint32_t> colours;
    std::uint32_t At(std::int64_t x, std::int64_t y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

enum class Rule { Copy, Mask, ForeColour, MaskColour };

struct Rectangle {
    std::int32_t destX, destY, sourceX, sourceY, width, height;
};

// The destination after `rule`, from the pictures as they were before the call. `weights` is the colour
// of the colour rules (its low 24 bits).
Image Expected(Rule rule, const Image& destination, const Image& image, const Image* mask, const Rectangle& r,
               std::uint32_t weights = 0);

// Colours that differ from pixel to pixel and from picture to picture.
std::vector<std::uint32_t> SampleColours(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                         bool withFourthByte);

class ComposerTest : public qzrtest::PluginFixture {
  protected:
    ComposerTest() : PluginFixture("ComposerPlugin") {}

    // A picture of this size and depth with `colours` (sample colours when empty), held by the test.
    void* NewPicture(std::int32_t width, std::int32_t height, std::int32_t depth,
                     std::vector<std::uint32_t> colours = {}, std::uint32_t seed = 1);
    Image Snapshot(void* picture) const;

    // The 12-argument combine and the copy, with the call's bookkeeping checked: the result, and false
    // when the call was not clean.
    bool Combine(void* destination, void* image, void* mask, const Rectangle& r, testhost::Arg useColours,
                 std::int32_t foreColour, std::int32_t maskColour);
    bool Copy(void* destination, void* source, const Rectangle& r);
    // Any call, checked the same way.
    bool Checked(const testhost::CallResult& result);
};

}  // namespace composertest
