/*
 * Models a composer call in plain integer arithmetic and makes the real calls through the
 * simulated host, so a test can compare the two. A test snapshots its pictures, passes the
 * snapshots to the model, makes the call and compares the destination with the prediction. The
 * snapshots have to be taken before the call, because the model blends with the destination's old
 * colours.
 */
#include "tests/composer/composer_fixture.h"

namespace composertest {
namespace {

std::uint32_t Channel(std::uint32_t colour, int c) { return (colour >> (8 * c)) & 0xFF; }

// The weight is the share of the kept value, and the division truncates: 255 gives kept, 0 gives
// taken, and weight 128 with kept 200 and taken 100 gives 38300 / 255 = 150.
std::uint32_t Blend(std::uint32_t weight, std::uint32_t kept, std::uint32_t taken) {
    return (weight * kept + (255 - weight) * taken) / 255;
}

// One destination pixel after the rule, colour bytes only.
std::uint32_t Apply(Rule rule, std::uint32_t destination, std::uint32_t image, std::uint32_t mask,
                    std::uint32_t weights) {
    // Truncated mean: bytes 255, 255 and 254 sum to 764 and give 254.
    const std::uint32_t grey = (Channel(image, 0) + Channel(image, 1) + Channel(image, 2)) / 3;
    std::uint32_t result = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t d = Channel(destination, c), i = Channel(image, c);
        std::uint32_t value = 0;
        switch (rule) {
            case Rule::Copy: value = i; break;
            case Rule::Mask: value = Blend(Channel(mask, c), d, i); break;
            // The image serves only as weight here: black gives the pure fore colour, white leaves
            // the destination.
            case Rule::ForeColour: value = Blend(grey, d, Channel(weights, c)); break;
            case Rule::MaskColour: value = Blend(Channel(weights, c), d, i); break;
        }
        result |= value << (8 * c);
    }
    return result;
}

}  // namespace

Image Expected(Rule rule, const Image& destination, const Image& image, const Image* mask, const Rectangle& r,
               std::uint32_t weights) {
    Image result = destination;
    for (std::int64_t y = 0; y < destination.height; ++y) {
        for (std::int64_t x = 0; x < destination.width; ++x) {
            // The 64-bit x and y widen these differences, so a destX near either end of the 32-bit
            // range cannot wrap.
            const std::int64_t i = x - r.destX, j = y - r.destY;
            if (i < 0 || j < 0 || i >= r.width || j >= r.height) continue;
            const std::int64_t sx = r.sourceX + i, sy = r.sourceY + j;
            // The mask is read at the same sx and sy without a bounds check of its own, so it must
            // cover every source pixel reached.
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
            const std::uint32_t before = destination.At(x, y);
            const std::uint32_t colour =
                Apply(rule, before, image.At(sx, sy), mask != nullptr ? mask->At(sx, sy) : 0, weights);
            // A 32-bit destination's fourth byte becomes 0.
            result.colours[static_cast<std::size_t>(y * destination.width + x)] = colour;
        }
    }
    return result;
}

std::vector<std::uint32_t> SampleColours(std::int32_t width, std::int32_t height, std::uint32_t seed,
                                         bool withFourthByte) {
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width) * height);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::uint32_t& colour : colours) {
        state = state * 1664525u + 1013904223u;
        // Setting bit 24 keeps the fourth byte from being 0, so a call that fails to clear it
        // shows up in the comparison.
        colour = withFourthByte ? state | 0x01000000 : state & 0xFFFFFF;  // a non-zero fourth byte
    }
    return colours;
}

void* ComposerTest::NewPicture(std::int32_t width, std::int32_t height, std::int32_t depth,
                               std::vector<std::uint32_t> colours, std::uint32_t seed) {
    // The seed matters only when no colours are given.
    if (colours.empty()) colours = SampleColours(width, height, seed, depth == 32);
    testhost::PictureSpec spec;
    spec.width = width;
    spec.height = height;
    spec.depth = depth;
    return Picture(spec, colours);
}

Image ComposerTest::Snapshot(void* picture) const {
    const testhost::PictureGeometry geometry = host.GeometryOf(picture);
    return {geometry.width, geometry.height, geometry.depth, host.Pixels(picture)};
}

// An unclean call records a test failure without ending the test; a clean call that returns false
// records nothing, so refusals can be tested too.
bool ComposerTest::Checked(const testhost::CallResult& result) {
    EXPECT_TRUE(result.clean) << result.report;
    return result.clean && result.boolean;
}

bool ComposerTest::Combine(void* destination, void* image, void* mask, const Rectangle& r, testhost::Arg useColours,
                           std::int32_t foreColour, std::int32_t maskColour) {
    using testhost::Arg;
    return Checked(
        host.Call(kCombine12, {Arg::Object(destination), Arg::Object(image), Arg::Object(mask), r.destX, r.destY,
                               r.sourceX, r.sourceY, r.width, r.height, useColours, foreColour, maskColour}));
}

bool ComposerTest::Copy(void* destination, void* source, const Rectangle& r) {
    using testhost::Arg;
    return Checked(host.Call(kCopy, {Arg::Object(destination), Arg::Object(source), r.destX, r.destY, r.sourceX,
                                     r.sourceY, r.width, r.height}));
}

}  // namespace composertest
