// PixelMemoryPlugin's global methods through the simulated host: the registration order, the six packed
// layouts and method 7's choice (1 x 1 and 2 x 2 blocks, alpha bytes that must not show), the grey rules
// (strides 0, 1, 4 and negative, the multipliers' channels and clamping, the tables' bounds), and every
// refusal creating nothing. Colours of results are 0xRRGGBB with the fourth byte in bits 24 to 31.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/pixelmemory/pixel_memory_fixture.h"

namespace {

using qzrtest::Bytes;
using testhost::Arg;
using Colors = std::vector<std::uint32_t>;
namespace d = qzrtest::pixelmemory_declarations;

class BlockToPicture : public qzrtest::PixelMemoryFixture {};

TEST_F(BlockToPicture, RegistersThePictureExtensionBeforeItsGlobalMethods) {
    const std::vector<testhost::RegistrationEvent>& log = host.RegistrationLog();
    ASSERT_EQ(log.size(), 2 + d::kGlobalMethods.size());
    EXPECT_EQ(log[0].kind, testhost::RegistrationKind::Version);
    EXPECT_EQ(log[1].kind, testhost::RegistrationKind::ClassExtension);
    const auto& globals = d::kGlobalMethods;
    for (std::size_t i = 0; i < std::size(globals); ++i) {
        EXPECT_EQ(log[2 + i].kind, testhost::RegistrationKind::Method);
        const testhost::RegisteredMethod& method = host.Methods().at(log[2 + i].index);
        EXPECT_EQ(method.declaration, globals[i]);
        EXPECT_EQ(method.flags, 0u);
        EXPECT_EQ(method.secondEntry, nullptr);
        EXPECT_TRUE(method.parsed.has_value()) << method.declaration;
    }
    const auto& pictureMethods = d::kPictureMethods;
    ASSERT_EQ(host.ClassExtensions().size(), 1u);
    const testhost::RegisteredClass& extension = host.ClassExtensions()[0];
    EXPECT_EQ(extension.className, "Picture");
    ASSERT_EQ(extension.methods.size(), std::size(pictureMethods));
    for (std::size_t i = 0; i < std::size(pictureMethods); ++i) {
        EXPECT_EQ(extension.methods[i].declaration, pictureMethods[i]);
        EXPECT_EQ(extension.methods[i].flags, 0u);
        EXPECT_EQ(extension.methods[i].secondEntry, nullptr);
        EXPECT_TRUE(extension.methods[i].parsed.has_value()) << extension.methods[i].declaration;
    }
}

// The expected pixels run row by row from the top left. Their top byte is 0, so an alpha byte that
// got through would show: 0xEE203040 in place of 0x203040.
struct LayoutCase {
    const char* what;
    const char* declaration;
    std::vector<Arg> extra;  // after source, offset, width and height
    std::string block;
    std::int32_t offset, width, height;
    Colors pixels;
};

// The fixture already derives from the gtest Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LayoutCases : public BlockToPicture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCases, EachByteFeedsItsChannelAndTheFourthByteIsZero) {
    const LayoutCase& c = GetParam();
    SCOPED_TRACE(c.what);
    std::vector<Arg> args = {Obj(Block(c.block)), c.offset, c.width, c.height};
    // Arguments go by position, so the extra ones must follow the height. Only the endian method
    // has one here, its boolean.
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    void* picture = ToPicture(c.declaration, args);
    ASSERT_NE(picture, nullptr);
    const testhost::PictureGeometry geometry = host.GeometryOf(picture);
    EXPECT_EQ(geometry.depth, 32);
    EXPECT_EQ(geometry.width, c.width);
    EXPECT_EQ(geometry.height, c.height);
    EXPECT_EQ(host.Pixels(picture), c.pixels);
}

// Alpha bytes are 0xEE: they must not reach the picture. The 2 x 2 cases show row order and the step
// per pixel; an offset shows where the first pixel is read.
const LayoutCase kLayoutCases[] = {
    {"RGB", d::kRGBToPicture, {}, Bytes({0x11, 0x22, 0x33}), 0, 1, 1, {0x112233}},
    {"BGR", d::kBGRToPicture, {}, Bytes({0x11, 0x22, 0x33}), 0, 1, 1, {0x332211}},
    {"ARGB", d::kARGBToPicture, {}, Bytes({0xEE, 0x20, 0x30, 0x40}), 0, 1, 1, {0x203040}},
    {"ABGR", d::kABGRToPicture, {}, Bytes({0xEE, 0x20, 0x30, 0x40}), 0, 1, 1, {0x403020}},
    {"BGRA", d::kBGRAToPicture, {}, Bytes({0x10, 0x20, 0x30, 0xEE}), 0, 1, 1, {0x302010}},
    {"RGBA", d::kRGBAToPicture, {}, Bytes({0x10, 0x20, 0x30, 0xEE}), 0, 1, 1, {0x102030}},
    {"ARGB big-endian", d::kARGBEndianToPicture, {false}, Bytes({0x10, 0x20, 0x30, 0x40}), 0, 1, 1, {0x203040}},
    {"ARGB little-endian", d::kARGBEndianToPicture, {true}, Bytes({0x10, 0x20, 0x30, 0x40}), 0, 1, 1, {0x302010}},
    {"ARGB with 0x100, a false boolean",
     d::kARGBEndianToPicture,
     {Arg::Word(0x100)},
     Bytes({0x10, 0x20, 0x30, 0x40}),
     0,
     1,
     1,
     {0x203040}},
    {"RGB 2 x 2, the second row 6 bytes on",
     d::kRGBToPicture,
     {},
     Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
     0,
     2,
     2,
     {0x010203, 0x040506, 0x070809, 0x0A0B0C}},
    {"BGR 2 x 2 after 3 bytes",
     d::kBGRToPicture,
     {},
     Bytes({0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
     3,
     2,
     2,
     {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
    {"RGBA 2 x 2",
     d::kRGBAToPicture,
     {},
     Bytes({1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE, 10, 11, 12, 0xEE}),
     0,
     2,
     2,
     {0x010203, 0x040506, 0x070809, 0x0A0B0C}},
    {"ABGR 1 x 3 after 1 byte",
     d::kABGRToPicture,
     {},
     Bytes({0xFF, 0xEE, 1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9}),
     1,
     1,
     3,
     {0x030201, 0x060504, 0x090807}},
};
// Without a name generator gtest numbers these cases by their place in the array, so a new row in
// the middle renames the later ones. The trace in the test body gives the readable name.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutCases, ::testing::ValuesIn(kLayoutCases));

// A picture wider than the SIMD steps, on every row kernel's wide path and tail.
TEST_F(BlockToPicture, WidePicturesMatchThePixelRule) {
    // 67 is 64 + 3, so steps of 4, 8, 16 or 32 pixels all leave a remainder for the tail. The
    // block holds exactly 67 * 3 * 4 = 804 bytes: 4-byte layouts use it to the last byte, 3-byte
    // layouts only the first 603.
    const std::int32_t width = 67, height = 3;
    std::string block(static_cast<std::size_t>(width * height * 4), '\0');
    // Neighbouring bytes differ by 7 modulo 256, so a swapped channel or a slipped pixel changes
    // the colour. Bytes 0 to 2 are 3, 10 and 17, which makes the first RGB pixel 0x030A11.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + 3);
    // The channel fields are byte positions inside one pixel: ABGR has its red at 3, green at 2
    // and blue at 1.
    struct Wide {
        const char* declaration;
        int bytesPerPixel, red, green, blue;
    };
    const Wide wides[] = {{d::kRGBToPicture, 3, 0, 1, 2},  {d::kBGRToPicture, 3, 2, 1, 0},
                          {d::kARGBToPicture, 4, 1, 2, 3}, {d::kABGRToPicture, 4, 3, 2, 1},
                          {d::kBGRAToPicture, 4, 2, 1, 0}, {d::kRGBAToPicture, 4, 0, 1, 2}};
    for (const Wide& w : wides) {
        SCOPED_TRACE(w.declaration);
        void* picture = ToPicture(w.declaration, {Obj(Block(block)), 0, width, height});
        ASSERT_NE(picture, nullptr);
        Colors expected;
        for (std::int32_t k = 0; k < width * height; ++k) {
            // The cast to an unsigned byte is needed because char may be signed: a byte of 0x80 or
            // more would otherwise be sign-extended and spill into the higher channels.
            const auto byte = [&](int i) { return static_cast<std::uint8_t>(block[k * w.bytesPerPixel + i]); };
            expected.push_back(std::uint32_t{byte(w.red)} << 16 | std::uint32_t{byte(w.green)} << 8 | byte(w.blue));
        }
        EXPECT_EQ(host.Pixels(picture), expected);
    }
}

struct RefusalCase {
    const char* what;
    bool nilSource;
    std::int32_t offset, width, height;
};

TEST_F(BlockToPicture, RefusedArgumentsGiveNilAndCreateNothing) {
    const RefusalCase cases[] = {
        {"nil source", true, 0, 1, 1}, {"offset -1", false, -1, 1, 1},      {"width 0", false, 0, 0, 1},
        {"height 0", false, 0, 1, 0},  {"negative width", false, 0, -2, 1}, {"negative height", false, 0, 1, -2},
    };
    const char* const declarations[] = {d::kRGBToPicture, d::kBGRAToPicture, d::kGreyToPicture};
    for (const RefusalCase& c : cases) {
        for (const char* declaration : declarations) {
            SCOPED_TRACE(std::string(c.what) + " " + declaration);
            const int made = host.ServiceCalls("newPicture");
            std::vector<Arg> args = {Obj(c.nilSource ? nullptr : Block(16)), c.offset, c.width, c.height};
            if (declaration == d::kGreyToPicture) args.push_back(1);
            EXPECT_EQ(ToPicture(declaration, args), nullptr);
            EXPECT_EQ(host.ServiceCalls("newPicture"), made);
        }
    }
    EXPECT_NE(ToPicture(d::kRGBToPicture, {Obj(Block(3)), 0, 1, 1}), nullptr) << "offset 0 is valid";
}

TEST_F(BlockToPicture, HostFailuresGiveNilAndLeaveNothingBehind) {
    void* block = Block(Bytes({1, 2, 3, 4}));
    host.FailService("memoryBlockGetPtr");
    EXPECT_EQ(ToPicture(d::kARGBToPicture, {Obj(block), 0, 1, 1}), nullptr);
    void* levels = Array({1, 2, 3});
    EXPECT_EQ(ToPicture(d::kTableGreyToPicture, {Obj(block), 0, 1, 1, 1, Obj(levels), Obj(levels), Obj(levels)}),
              nullptr);
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0) << "no picture for a block without an address";
    EXPECT_EQ(host.ServiceCalls("RuntimeUBound"), 0) << "the arrays are read only for a call that goes on";
    host.StopFailing("memoryBlockGetPtr");

    // Null plus an offset is no address either.
    void* wide = Block(std::string(64, '\x5A'));
    host.FailService("memoryBlockGetPtr");
    for (const std::int32_t offset : {1, 4, 60}) {
        EXPECT_EQ(ToPicture(d::kARGBToPicture, {Obj(wide), offset, 1, 1}), nullptr) << offset;
        EXPECT_EQ(ToPicture(d::kRGBToPicture, {Obj(wide), offset, 1, 1}), nullptr) << offset;
        EXPECT_EQ(ToPicture(d::kGreyToPicture, {Obj(wide), offset, 2, 2, -1}), nullptr) << offset;
    }
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0);
    host.StopFailing("memoryBlockGetPtr");

    host.FailService("newPicture");
    EXPECT_EQ(ToPicture(d::kARGBToPicture, {Obj(block), 0, 1, 1}), nullptr);
    host.StopFailing("newPicture");

    host.FailService("REALLockPictureDescription");
    EXPECT_EQ(ToPicture(d::kARGBToPicture, {Obj(block), 0, 1, 1}), nullptr);
    host.StopFailing("REALLockPictureDescription");

    // New pictures that are not 32-bit GDI bitmaps with pixel memory cannot be filled.
    testhost::PictureSpec odd;
    odd.descriptionKind = 5;
    host.SetNewPictureForm(odd);
    EXPECT_EQ(ToPicture(d::kARGBToPicture, {Obj(block), 0, 1, 1}), nullptr);
    odd = {};
    odd.nullBits = true;
    host.SetNewPictureForm(odd);
    EXPECT_EQ(ToPicture(d::kGreyToPicture, {Obj(block), 0, 1, 1, 1}), nullptr);
#if !defined(_WIN32)
    odd = {};
    odd.reportedRowBytes = 3;  // shorter than one 32-bit pixel
    host.SetNewPictureForm(odd);
    EXPECT_EQ(ToPicture(d::kGreyToPicture, {Obj(block), 0, 1, 1, 1}), nullptr);
#endif
    EXPECT_EQ(host.MemoryBlockBytes(block), Bytes({1, 2, 3, 4}));
}

// On a 32-bit process width × height × 4 leaves the address space long before a picture is refused: a
// product taken in 32 bits would wrap to a few bytes and read past them into the rest of the process.
// The host tells no size here, which would refuse these calls first.
TEST_F(BlockToPicture, SizesWhoseBytesLeaveTheAddressSpaceAreRefused) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit process holds every span of 32-bit sizes";
    host.SetBlockSizeAnswer({false, std::nullopt});
    void* block = Block(64);
    EXPECT_EQ(ToPicture(d::kARGBToPicture, {Obj(block), 0, 65536, 65536}), nullptr);  // 2^34 bytes: 0 in 32 bits
    EXPECT_EQ(ToPicture(d::kRGBToPicture, {Obj(block), 0x7FFFFFFF, 46341, 46341}), nullptr);
    EXPECT_EQ(ToPicture(d::kGreyToPicture, {Obj(block), 0, 65536, 32768, 2}), nullptr);
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0);
}

// The stride is the step in bytes from one pixel to the next and may be 0 or negative. The levels
// run in row order.
struct GreyCase {
    const char* what;
    std::int32_t offset, width, height, stride;
    Colors levels;  // the grey level of each pixel
};

TEST_F(BlockToPicture, GreyLevelKIsTheByteAtOffsetPlusKTimesPixelByteSize) {
    // The block ARGB-like: byte i holds i + 0x10.
    std::string block(24, '\0');
    // Each byte's value gives away its position, so a level of 0x15 can only have come from byte
    // 5.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(0x10 + i);
    // The pixel number k runs on across rows with no padding between them: k = y * width + x. From
    // offset 1 at stride 4, the 3 x 2 case reads bytes 1, 5, 9, 13, 17 and 21, the last of which
    // holds 0x25. At stride -5 from 20 the fifth row lands exactly on byte 0, the furthest back a
    // walk may go.
    const GreyCase cases[] = {
        {"stride 1", 0, 2, 2, 1, {0x10, 0x11, 0x12, 0x13}},
        {"stride 0: one uniform grey", 5, 2, 2, 0, {0x15, 0x15, 0x15, 0x15}},
        {"stride 4 from 1: the red of ARGB", 1, 3, 2, 4, {0x11, 0x15, 0x19, 0x1D, 0x21, 0x25}},
        {"stride -1 back to the first byte", 3, 2, 2, -1, {0x13, 0x12, 0x11, 0x10}},
        {"stride -5 across rows", 20, 1, 5, -5, {0x24, 0x1F, 0x1A, 0x15, 0x10}},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.what);
        void* picture = ToPicture(d::kGreyToPicture, {Obj(Block(block)), c.offset, c.width, c.height, c.stride});
        ASSERT_NE(picture, nullptr);
        Colors expected;
        for (std::uint32_t g : c.levels) expected.push_back(g << 16 | g << 8 | g);
        EXPECT_EQ(host.Pixels(picture), expected);
    }
}

// A backward walk that would reach before the block's first byte reads nothing and makes nothing.
TEST_F(BlockToPicture, GreyWalksBeforeTheBlockAreRefused) {
    void* block = Block(Bytes({1, 2, 3, 4}));
    void* levels = Array({1, 2, 3});
    // The last pixels would fall at 0 - 2 = -2, 2 - 3 = -1 and 3 - 4 = -1. The second and third
    // calls miss the block by a single byte, so a bound that is off by one shows.
    const std::vector<std::vector<Arg>> calls = {
        {Obj(block), 0, 3, 1, -1},
        {Obj(block), 2, 2, 2, -1},
        {Obj(block), 3, 1, 2, -4},
    };
    for (const std::vector<Arg>& call : calls) {
        EXPECT_EQ(ToPicture(d::kGreyToPicture, call), nullptr);
        // The scaled and table methods take the same first five arguments as the plain grey one,
        // so the same walk is tried on all three with their own arguments appended. Those are
        // valid, which leaves the walk as the cause of the refusal.
        std::vector<Arg> scaled = call;
        scaled.insert(scaled.end(), {256, 256, 256});
        EXPECT_EQ(ToPicture(d::kScaledGreyToPicture, scaled), nullptr);
        std::vector<Arg> tables = call;
        tables.insert(tables.end(), {Obj(levels), Obj(levels), Obj(levels)});
        EXPECT_EQ(ToPicture(d::kTableGreyToPicture, tables), nullptr);
    }
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0);
    EXPECT_EQ(host.ServiceCalls("RuntimeUBound"), 0) << "the arrays are read only for a call that goes on";
}

// The fields red, blue and green are named after the declared arguments, not the channels they
// drive. The level fields are the colours expected for the block's bytes 0, 128 and 255.
struct ScaleCase {
    const char* what;
    std::int32_t red, blue, green;  // in argument order: M1 (Red), M2 (Blue), M3 (Green)
    std::uint32_t level0, level128, level255;
};

// M1 drives red, M2 (declared Blue) green and M3 (declared Green) blue: M × g / 256, held to 0 to 255.
TEST_F(BlockToPicture, ScaledGreyChannelsComeFromTheirMultiplier) {
    void* block = Block(Bytes({0, 128, 255}));
    // Fractions are dropped: 255 * 128 / 256 = 127.5 gives 0x7F, and 100 * 255 / 256 gives 99, or
    // 0x63. Results are then held to the range, so 512 * 128 / 256 = 256 becomes 255. INT32_MAX *
    // 128 does not fit 32 bits, so the last row fails if the product wraps before it is clamped.
    const ScaleCase cases[] = {
        {"256 each: the plain grey", 256, 256, 256, 0x000000, 0x808080, 0xFFFFFF},
        {"red only", 256, 0, 0, 0x000000, 0x800000, 0xFF0000},
        {"second argument: green", 0, 256, 0, 0x000000, 0x008000, 0x00FF00},
        {"third argument: blue", 0, 0, 256, 0x000000, 0x000080, 0x0000FF},
        {"512 saturates from 128 on", 512, 512, 512, 0x000000, 0xFFFFFF, 0xFFFFFF},
        {"255 drops the fraction", 255, 255, 255, 0x000000, 0x7F7F7F, 0xFEFEFE},
        {"negative gives 0", -256, 100, -1, 0x000000, 0x003200, 0x006300},
        {"the largest multipliers", INT32_MAX, INT32_MIN, 1, 0x000000, 0xFF0000, 0xFF0000},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        void* picture = ToPicture(d::kScaledGreyToPicture, {Obj(block), 0, 3, 1, 1, c.red, c.blue, c.green});
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(host.Pixels(picture), (Colors{c.level0, c.level128, c.level255}));
    }
    void* plain = ToPicture(d::kGreyToPicture, {Obj(block), 0, 3, 1, 1});
    void* scaled = ToPicture(d::kScaledGreyToPicture, {Obj(block), 0, 3, 1, 1, 256, 256, 256});
    EXPECT_EQ(host.Pixels(plain), host.Pixels(scaled));
}

// The block holds the levels 0 to 255 in order and the picture is 16 x 16 at stride 1, so pixel g
// has level g and a pixel's index can be used as its level. Three different arrays keep their read
// counts apart and show which argument feeds which channel.
TEST_F(BlockToPicture, TableGreyReadsEachArrayOnceAndHoldsItsElements) {
    std::string levels(256, '\0');
    for (int g = 0; g < 256; ++g) levels[static_cast<std::size_t>(g)] = static_cast<char>(g);
    void* block = Block(levels);

    std::vector<std::int32_t> identity(256), inverse(256), longer(300, 7);
    for (int g = 0; g < 256; ++g) {
        identity[static_cast<std::size_t>(g)] = g;
        inverse[static_cast<std::size_t>(g)] = 255 - g;
    }
    void* red = Array(identity);
    void* green = Array(inverse);  // declared Blue(): feeds green
    void* blue = Array(longer);    // declared Green(): feeds blue; only its first 256 elements count
    void* picture = ToPicture(d::kTableGreyToPicture, {Obj(block), 0, 16, 16, 1, Obj(red), Obj(green), Obj(blue)});
    ASSERT_NE(picture, nullptr);
    const Colors pixels = host.Pixels(picture);
    for (std::uint32_t g = 0; g < 256; ++g) ASSERT_EQ(pixels[g], g << 16 | (255 - g) << 8 | 7) << g;
    EXPECT_EQ(host.ElementReads(red), std::vector<int>(256, 1));
    EXPECT_EQ(host.ElementReads(green), std::vector<int>(256, 1));
    // The exact counts matter: the 44 elements past the first 256 must stay unread, and an element
    // fetched again for a later pixel would count 2.
    std::vector<int> blueReads(300, 0);
    std::fill(blueReads.begin(), blueReads.begin() + 256, 1);
    EXPECT_EQ(host.ElementReads(blue), blueReads);
}

// Each level field is the colour expected for the pixel whose source byte has that value; the four
// bytes fill a 2 x 2 picture in row order.
struct TableCase {
    const char* what;
    std::vector<std::int32_t> elements;  // the same array for all three channels
    std::uint32_t level3, level9, level10, level200;
};

TEST_F(BlockToPicture, TableGreyGivesZeroPastTheUpperBoundAndHoldsTheRange) {
    void* block = Block(Bytes({3, 9, 10, 200}));
    // Ten elements have the upper bound 9, so level 9 still reads 90 (0x5A) and level 10 gives 0.
    // In the last row -5 is held to 0 and 300 to 255, and its eleventh element brings level 10
    // within the bound.
    const TableCase cases[] = {
        {"no elements: black", {}, 0, 0, 0, 0},
        {"10 elements: 0 from level 10 on", {0, 1, 2, 30, 4, 5, 6, 7, 8, 90}, 0x1E1E1E, 0x5A5A5A, 0, 0},
        {"elements -5 and 300", {0, 0, 0, -5, 0, 0, 0, 0, 0, 300, 1}, 0, 0xFFFFFF, 0x010101, 0},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        void* table = Array(c.elements);
        void* picture = ToPicture(d::kTableGreyToPicture, {Obj(block), 0, 2, 2, 1, Obj(table), Obj(table), Obj(table)});
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(host.Pixels(picture), (Colors{c.level3, c.level9, c.level10, c.level200}));
    }
    // A nil array counts as one without elements.
    void* some = Array({0, 0, 0, 0x44});
    // The nil array is the second one, which feeds green, so only the middle channel drops to 0
    // while red and blue read element 3.
    void* picture = ToPicture(d::kTableGreyToPicture, {Obj(block), 0, 1, 1, 1, Obj(some), nullptr, Obj(some)});
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(host.Pixels(picture), (Colors{0x440044}));
}

// The services come back one at a time, bound first and then element reads, so each stage shows
// what the remaining gap prevents. The later calls succeed only if the plug-in looks again for a
// service it failed to find earlier.
TEST_F(BlockToPicture, TablesTheHostCannotReadGiveNil) {
    // A bound or an element of 0 is an answer, so one the host cannot give is no 0: without it the
    // levels are unknown and the call gives nil, making no picture. Nil arrays and arrays without
    // elements need neither. (The services are withheld before the plug-in first looks for them.)
    void* block = Block(Bytes({3}));
    void* table = Array({0, 0, 0, 0x44});
    void* empty = Array({});
    // The parameters follow the declared order, red, blue, green, so the array passed as blue ends
    // up in the green channel.
    const auto tables = [&](void* red, void* blue, void* green) {
        return ToPicture(d::kTableGreyToPicture, {Obj(block), 0, 1, 1, 1, Obj(red), Obj(blue), Obj(green)});
    };
    host.Withhold("RuntimeUBound");
    host.Withhold("RuntimeDirectReadIntArray");
    EXPECT_EQ(tables(table, table, table), nullptr);
    EXPECT_EQ(tables(nullptr, empty, nullptr), nullptr);  // an empty array's bound is needed too
    void* unread = tables(nullptr, nullptr, nullptr);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(host.Pixels(unread), (Colors{0}));
    host.Provide("RuntimeUBound");
    // The bound can now be read but the elements cannot, and the red table has some, so the call
    // still gives nil.
    EXPECT_EQ(tables(table, nullptr, nullptr), nullptr);
    void* emptyTables = tables(empty, empty, empty);
    ASSERT_NE(emptyTables, nullptr);
    EXPECT_EQ(host.Pixels(emptyTables), (Colors{0}));
    // The two pictures are those of the all-nil and the all-empty calls; the three refused calls
    // before this point made none.
    EXPECT_EQ(host.ServiceCalls("newPicture"), 2);
    host.Provide("RuntimeDirectReadIntArray");
    void* read = tables(table, nullptr, table);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(host.Pixels(read), (Colors{0x440044}));
}

}  // namespace
