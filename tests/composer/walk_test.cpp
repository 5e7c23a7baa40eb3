// WalkRectangle over pictures in plain memory: rows found by their own strides, padding and the pixels
// outside the rectangle untouched, and a picture that is both read and written giving the result of
// reading the whole source rectangle first, in every direction and through every level's kernels.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "composer/row_kernels.h"
#include "composer/walk.h"
#include "tests/composer/kernel_cases.h"

namespace composertest {
namespace {

using composer::KernelsFor;
using composer::PixelRows;
using composer::Placement;
using composer::SimdLevel;

// Drives WalkRectangle through a table of cases, each run with 24-bit and 32-bit destinations and
// with the kernels of each level AllLevelsHere returns. A run fills pictures with pseudo-random
// pixels, lets the case decide which inputs share the destination's memory, and walks one
// rectangle with a lambda that hands each stretch to a kernel. The expected picture is worked out
// pixel by pixel from copies made before the walk, so overlap cannot affect it. Whole memories are
// then compared, not just the rectangle.
constexpr std::uint8_t kCanary = 0xC5;

// A picture in plain memory, rows padded past their pixels with canary bytes.
struct TestPicture {
    TestPicture(std::int32_t w, std::int32_t h, int bytes, std::int32_t padding, std::uint32_t seed)
        : width(w),
          height(h),
          bytesPerPixel(bytes),
          rowBytes(w * bytes + padding),
          memory(static_cast<std::size_t>(rowBytes) * h, kCanary) {
        std::uint32_t state = seed | 1;
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w * bytes; ++x) {
                state = state * 1664525u + 1013904223u;
                memory[static_cast<std::size_t>(y) * rowBytes + x] = static_cast<std::uint8_t>(state >> 24);
            }
        }
    }
    PixelRows Rows() { return {memory.data(), rowBytes, bytesPerPixel}; }
    std::uint8_t* Pixel(std::int64_t x, std::int64_t y) { return memory.data() + y * rowBytes + x * bytesPerPixel; }
    std::int32_t width, height, bytesPerPixel, rowBytes;
    std::vector<std::uint8_t> memory;
};

// The weight belongs to the kept value: 255 leaves it unchanged and 0 gives the taken one. The
// division rounds down and the kernels must match it exactly: weight 128, kept 200 and taken 100
// give 38300 / 255 = 150.
std::uint8_t Blend(unsigned weight, unsigned kept, unsigned taken) {
    return static_cast<std::uint8_t>((weight * kept + (255 - weight) * taken) / 255);
}

// Which inputs are the destination's own memory.
enum class Sharing { None, ImageIsDestination, MaskIsDestination, AllThree };

// Both rectangles are derived from the shift, so a case needs a height above 2 plus the size of
// shiftY and, unless wholeRows is set, a width above 4 plus the size of shiftX.
struct WalkCase {
    const char* what;
    Rule rule;  // Copy, StreamingCopy or Mask
    Sharing sharing;
    std::int32_t shiftX, shiftY;  // destination start minus source start
    std::int32_t width, height;   // of the pictures
    // Rows without padding and a rectangle of whole rows (shiftX 0): the rows lie end to end and the
    // walk may take them as one.
    bool wholeRows = false;
};

const WalkCase kWalkCases[] = {
    {"distinct pictures", Rule::Mask, Sharing::None, 3, -2, 40, 12},
    {"copy onto itself, one pixel right", Rule::Copy, Sharing::ImageIsDestination, 1, 0, 40, 6},
    {"copy onto itself, one pixel left", Rule::Copy, Sharing::ImageIsDestination, -1, 0, 40, 6},
    {"copy onto itself, one row down", Rule::Copy, Sharing::ImageIsDestination, 0, 1, 40, 6},
    {"copy onto itself, one row up", Rule::Copy, Sharing::ImageIsDestination, 0, -1, 40, 6},
    {"copy onto itself, down and right", Rule::Copy, Sharing::ImageIsDestination, 5, 2, 40, 9},
    {"copy onto itself, up and right", Rule::Copy, Sharing::ImageIsDestination, 3, -2, 40, 9},
    {"copy onto itself, down and left", Rule::Copy, Sharing::ImageIsDestination, -3, 2, 40, 9},
    {"copy onto itself in place", Rule::Copy, Sharing::ImageIsDestination, 0, 0, 40, 6},
    {"long row right onto itself, several chunks", Rule::Copy, Sharing::ImageIsDestination, 7, 0, 700, 3},
    {"long row left onto itself", Rule::Copy, Sharing::ImageIsDestination, -7, 0, 700, 3},
    {"streaming copy onto itself, right", Rule::StreamingCopy, Sharing::ImageIsDestination, 3, 0, 700, 3},
    {"streaming copy onto itself, left", Rule::StreamingCopy, Sharing::ImageIsDestination, -5, 0, 300, 3},
    {"streaming copy onto itself, down", Rule::StreamingCopy, Sharing::ImageIsDestination, 2, 1, 100, 6},
    {"combine whose image is its destination, right", Rule::Mask, Sharing::ImageIsDestination, 1, 0, 40, 6},
    {"combine whose image is its destination, long row", Rule::Mask, Sharing::ImageIsDestination, 2, 0, 600, 3},
    {"combine whose image is its destination, down", Rule::Mask, Sharing::ImageIsDestination, -2, 1, 40, 6},
    {"combine whose image is its destination, up", Rule::Mask, Sharing::ImageIsDestination, 2, -3, 40, 9},
    {"combine whose mask is its destination, right", Rule::Mask, Sharing::MaskIsDestination, 1, 0, 300, 4},
    {"combine whose mask is its destination, down", Rule::Mask, Sharing::MaskIsDestination, 0, 2, 40, 6},
    {"one picture as image, mask and destination", Rule::Mask, Sharing::AllThree, 4, 1, 300, 5},
    {"whole rows of distinct pictures", Rule::Mask, Sharing::None, 0, -2, 37, 12, true},
    {"whole rows copied between pictures", Rule::Copy, Sharing::None, 0, 1, 37, 7, true},
    {"whole rows copied onto themselves, one row up", Rule::Copy, Sharing::ImageIsDestination, 0, -1, 40, 6, true},
    {"whole rows copied onto themselves, one row down", Rule::Copy, Sharing::ImageIsDestination, 0, 1, 40, 6, true},
    {"whole rows copied onto themselves in place", Rule::Copy, Sharing::ImageIsDestination, 0, 0, 21, 5, true},
    {"whole rows streamed onto themselves, one row up", Rule::StreamingCopy, Sharing::ImageIsDestination, 0, -1, 100, 6,
     true},
    {"whole rows of a combine whose mask is its destination, up", Rule::Mask, Sharing::MaskIsDestination, 0, -2, 19, 7,
     true},
    {"whole rows of one picture as image, mask and destination, up", Rule::Mask, Sharing::AllThree, 0, -1, 35, 5, true},
};

std::vector<SimdLevel> AllLevelsHere() {
    // Plain is put in first, so there is something to test even where SimdLevelsHere returns
    // nothing.
    std::vector<SimdLevel> levels = {SimdLevel::Plain};
    for (SimdLevel level : SimdLevelsHere()) levels.push_back(level);
    return levels;
}

TEST(WalkRectangle, ReadsTheWholeSourceBeforeWritingInEveryDirection) {
    for (const WalkCase& c : kWalkCases) {
        for (int bytes : {3, 4}) {
            for (SimdLevel level : AllLevelsHere()) {
                const std::string where =
                    std::string(c.what) + ", " + std::to_string(8 * bytes) + "-bit, " + NameOf(level);
                const std::int32_t padding = c.wholeRows ? 0 : 1;
                TestPicture dest(c.width, c.height, bytes, 5 * padding, 1);
                TestPicture otherImage(c.width, c.height, 7 - bytes, 3 * padding, 2);  // the other depth
                TestPicture otherMask(c.width, c.height, bytes, 9 * padding, 3);
                const bool imageShared = c.sharing == Sharing::ImageIsDestination || c.sharing == Sharing::AllThree;
                const bool maskShared = c.sharing == Sharing::MaskIsDestination || c.sharing == Sharing::AllThree;
                TestPicture& image = imageShared ? dest : otherImage;
                TestPicture& mask = maskShared ? dest : otherMask;
                const TestPicture imageBefore = image, maskBefore = mask, destBefore = dest;

                // A rectangle that keeps a border of untouched pixels around the destination.
                // Of whole rows, the border only above and below.
                const std::int64_t w = c.wholeRows ? c.width : c.width - 4 - (c.shiftX < 0 ? -c.shiftX : c.shiftX);
                const std::int64_t h = c.height - 2 - (c.shiftY < 0 ? -c.shiftY : c.shiftY);
                const std::int64_t sourceX = c.wholeRows ? 0 : 2 + (c.shiftX < 0 ? -c.shiftX : 0);
                const std::int64_t sourceY = 1 + (c.shiftY < 0 ? -c.shiftY : 0);
                const Placement placement{sourceX + c.shiftX, sourceY + c.shiftY, sourceX, sourceY, w, h};
                ASSERT_GT(w, 0);
                ASSERT_GT(h, 0);

                const PixelRows destRows = dest.Rows(), imageRows = image.Rows(), maskRows = mask.Rows();
                const composer::RowKernels& kernels = KernelsFor(level);
                const auto from = composer::DepthOf(image.bytesPerPixel), to = composer::DepthOf(bytes);
                if (c.rule == Rule::Copy || c.rule == Rule::StreamingCopy) {
                    composer::CopyRow* copy =
                        c.rule == Rule::Copy ? kernels.copy[from][to] : kernels.streamingCopy[from][to];
                    composer::WalkRectangle(destRows, imageRows, nullptr, placement,
                                            [&](const std::uint8_t* in, const std::uint8_t*, std::uint8_t* out,
                                                std::int32_t n) { copy(in, out, n); });
                } else {
                    const auto weights = composer::DepthOf(mask.bytesPerPixel);
                    composer::WalkRectangle(destRows, imageRows, &maskRows, placement,
                                            [&](const std::uint8_t* in, const std::uint8_t* m, std::uint8_t* out,
                                                std::int32_t n) { kernels.mask[from][weights][to](in, m, out, n); });
                }

                // The expected picture, from the pictures as they were before the walk.
                TestPicture expected = destBefore;
                TestPicture imageOld = imageBefore, maskOld = maskBefore;
                for (std::int64_t j = 0; j < h; ++j) {
                    for (std::int64_t i = 0; i < w; ++i) {
                        const std::uint8_t* in = imageOld.Pixel(sourceX + i, sourceY + j);
                        const std::uint8_t* m = maskOld.Pixel(sourceX + i, sourceY + j);
                        std::uint8_t* out = expected.Pixel(placement.destX + i, placement.destY + j);
                        for (int ch = 0; ch < 3; ++ch) {
                            out[ch] = c.rule == Rule::Mask ? Blend(m[ch], out[ch], in[ch]) : in[ch];
                        }
                        if (bytes == 4) out[3] = 0;
                    }
                }
                ASSERT_EQ(dest.memory, expected.memory) << where;
                if (!imageShared) {
                    ASSERT_EQ(image.memory, imageBefore.memory) << where << ": the image was written";
                }
                if (!maskShared) {
                    ASSERT_EQ(mask.memory, maskBefore.memory) << where << ": the mask was written";
                }
            }
        }
    }
}

// Whole rows of a huge placement as runs: every run at most INT32_MAX pixels (the kernels count in 32
// bits) and a whole number of rows, each starting where its first row starts, the runs covering every
// row once. The rows are never touched: the operation only records what it is handed.
TEST(WalkRectangle, WholeRowsAreRunsOfAtMostInt32MaxPixels) {
    struct HugeCase {
        std::int32_t width, height;
        std::size_t runs;
    };
    const HugeCase cases[] = {
        {65536, 65536, 3},  // 32767 rows a run: 2 full runs and 2 rows
        {65535, 65537, 3},  // 32768 rows a run
        {46341, 46341, 2},  // 46340 rows a run, then 1
        {1, INT32_MAX, 1},  // one run of INT32_MAX pixels
    };
    for (const HugeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        // Made-up addresses, 4 bytes a pixel, rows end to end; a run's start is compared as an offset.
        const std::uintptr_t base = 0x1000;
        auto* bits = reinterpret_cast<std::uint8_t*>(base);
        const std::int64_t rowBytes = std::int64_t{c.width} * 4;
        const PixelRows rows{bits, static_cast<std::int32_t>(rowBytes), 4};
        const Placement placement{0, 0, 0, 0, c.width, c.height};
        std::vector<std::pair<std::uintptr_t, std::int32_t>> runs;
        composer::WalkRectangle(rows, rows, nullptr, placement,
                                [&](const std::uint8_t* image, const std::uint8_t*, std::uint8_t* out, std::int32_t n) {
                                    EXPECT_EQ(image, out);
                                    runs.emplace_back(reinterpret_cast<std::uintptr_t>(out) - base, n);
                                });
        ASSERT_EQ(runs.size(), c.runs);
        std::int64_t covered = 0;  // pixels
        for (const auto& [offset, pixels] : runs) {
            EXPECT_GT(pixels, 0);
            EXPECT_EQ(pixels % c.width, 0) << "a run of whole rows";
            // The offset a run starts at, in the address's width: a 32-bit process wraps it alike.
            EXPECT_EQ(offset, static_cast<std::uintptr_t>(static_cast<std::uint64_t>(covered) * 4));
            covered += pixels;
        }
        EXPECT_EQ(covered, std::int64_t{c.width} * c.height);
    }
}

}  // namespace
}  // namespace composertest
