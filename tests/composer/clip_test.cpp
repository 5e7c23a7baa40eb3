// ClipRectangle: the worked examples, rectangles outside either picture, and arguments near the ends of
// the 32-bit range, where 32-bit sums would wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

#include "composer/clip.h"

namespace composer {
// How a failed comparison shows a placement.
void PrintTo(const Placement& p, std::ostream* os) {
    *os << "dest (" << p.destX << ", " << p.destY << "), source (" << p.sourceX << ", " << p.sourceY << "), " << p.width
        << " x " << p.height;
}
}  // namespace composer

namespace {

using composer::Placement;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct ClipCase {
    const char* what;
    Placement request;  // destX, destY, sourceX, sourceY, width, height
    std::int32_t sourceWidth, sourceHeight, destWidth, destHeight;
    std::optional<Placement> clipped;  // nothing: the clip leaves no pixel
    friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.what; }
};

const ClipCase kClipCases[] = {
    {"inside both pictures: unchanged", {2, 3, 4, 5, 6, 7}, 20, 20, 20, 20, Placement{2, 3, 4, 5, 6, 7}},
    {"negative SourceX shifts DestX, then the source's width cuts",
     {5, 0, -10, 0, 100, 1},
     50,
     10,
     200,
     10,
     Placement{15, 0, 0, 0, 50, 1}},
    {"negative DestX skips source columns", {-3, 0, 0, 0, 10, 1}, 20, 10, 20, 10, Placement{0, 0, 3, 0, 7, 1}},
    {"negative SourceY and DestY together", {0, -3, 0, -2, 4, 10}, 10, 10, 10, 10, Placement{0, 0, 0, 1, 4, 7}},
    {"the last pixel of the last row", {9, 7, 0, 0, 1, 1}, 10, 8, 10, 8, Placement{9, 7, 0, 0, 1, 1}},
    {"cut by the destination's right and bottom edges", {8, 6, 0, 0, 5, 5}, 20, 20, 10, 8, Placement{8, 6, 0, 0, 2, 2}},
    {"entirely right of the destination", {10, 0, 0, 0, 5, 5}, 20, 20, 10, 10, std::nullopt},
    {"entirely below the destination", {0, 10, 0, 0, 5, 5}, 20, 20, 10, 10, std::nullopt},
    {"starting beyond the source", {0, 0, 20, 0, 5, 5}, 20, 20, 10, 10, std::nullopt},
    {"entirely left of the destination", {-5, 0, 0, 0, 5, 5}, 20, 20, 10, 10, std::nullopt},
    {"zero width", {0, 0, 0, 0, 0, 5}, 20, 20, 10, 10, std::nullopt},
    {"largest width at DestX 1", {1, 0, 0, 0, kMax, 1}, 100, 1, 50, 1, Placement{1, 0, 0, 0, 49, 1}},
    {"largest width at DestX 1, narrower source", {1, 0, 0, 0, kMax, 1}, 30, 1, 50, 1, Placement{1, 0, 0, 0, 30, 1}},
    {"largest sizes from the origin", {0, 0, 0, 0, kMax, kMax}, 7, 5, 9, 6, Placement{0, 0, 0, 0, 7, 5}},
    // In 32 bits, DestX + Width wraps negative and rule 7 never fires.
    {"DestX + Width past the 32-bit range", {5, 0, 0, 0, kMax - 2, 1}, 100, 1, 50, 1, Placement{5, 0, 0, 0, 45, 1}},
    // In 32 bits, DestX + 10 wraps to a large negative value that rule 3 would bring back inside.
    {"negative SourceX pushes DestX past the 32-bit range", {kMax - 5, 0, -10, 0, 20, 1}, 100, 1, 50, 1, std::nullopt},
    {"smallest SourceX empties the width", {0, 0, kMin, 0, kMax, 1}, 100, 1, 50, 1, std::nullopt},
    {"smallest DestX and DestY", {kMin, kMin, 0, 0, kMax, kMax}, 100, 100, 50, 50, std::nullopt},
    {"smallest DestX with the source far right", {kMin, 0, kMax, 0, kMax, 1}, 100, 1, 50, 1, std::nullopt},
    {"largest SourceY", {0, 0, 0, kMax, 5, kMax}, 10, 10, 10, 10, std::nullopt},
    {"empty pictures", {0, 0, 0, 0, 5, 5}, 0, 0, 10, 10, std::nullopt},
};

class ClipRectangle : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipRectangle, FitsTheRectangleIntoBothPictures) {
    const ClipCase& c = GetParam();
    Placement p = c.request;
    const bool left = composer::ClipRectangle(p, c.sourceWidth, c.sourceHeight, c.destWidth, c.destHeight);
    ASSERT_EQ(left, c.clipped.has_value()) << ::testing::PrintToString(p);
    if (!left) return;
    EXPECT_EQ(p, *c.clipped);
    // Every pixel addressed lies inside both pictures, and each keeps its source pixel.
    EXPECT_GE(p.destX, 0);
    EXPECT_GE(p.sourceX, 0);
    EXPECT_LE(p.destX + p.width, c.destWidth);
    EXPECT_LE(p.sourceX + p.width, c.sourceWidth);
    EXPECT_LE(p.destY + p.height, c.destHeight);
    EXPECT_LE(p.sourceY + p.height, c.sourceHeight);
    EXPECT_EQ(p.destX - p.sourceX, c.request.destX - c.request.sourceX);
    EXPECT_EQ(p.destY - p.sourceY, c.request.destY - c.request.sourceY);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipRectangle, ::testing::ValuesIn(kClipCases));

}  // namespace
