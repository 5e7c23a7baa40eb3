// PixelMemoryPlugin's Picture methods through the simulated host: the ten packed layouts and the kept
// bytes of the X layouts on a 1 x 1 picture over a filled block, method 11's four branches, the single
// channels at every kind of stride, pictures of every depth and kind (through the redrawn copy), a round
// trip through every layout, and every refusal leaving the block as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/pixelmemory/pixel_memory_fixture.h"

namespace {

using qzrtest::Bytes;
using testhost::Arg;
using Colors = std::vector<std::uint32_t>;
namespace d = qzrtest::pixelmemory_declarations;

class PictureToBlock : public qzrtest::PixelMemoryFixture {
  protected:
    // The 1 x 1 picture red 0x11, green 0x22, blue 0x33 (fourth byte 0x99, which no method reads).
    void* OnePixel() { return Picture(1, 1, {0x99112233}); }
    const std::string filled_ = Bytes({0xAA, 0xBB, 0xCC, 0xDD});
};

struct WriteCase {
    const char* what;
    const char* declaration;
    std::vector<Arg> extra;  // after destination and offset
    std::string block;       // what AA BB CC DD becomes
    std::int32_t offset = 0;
};

class WriteCases : public PictureToBlock, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteCases, OnePixelOverAFilledBlock) {
    const WriteCase& c = GetParam();
    SCOPED_TRACE(c.what);
    void* block = Block(filled_);
    std::vector<Arg> args = {Obj(block), c.offset};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_TRUE(FromPicture(OnePixel(), c.declaration, args));
    EXPECT_EQ(host.MemoryBlockBytes(block), c.block);
}

const WriteCase kWriteCases[] = {
    {"RGB", d::kCopyRGB, {}, Bytes({0x11, 0x22, 0x33, 0xDD})},
    {"BGR", d::kCopyBGR, {}, Bytes({0x33, 0x22, 0x11, 0xDD})},
    {"ARGB alpha FF", d::kCopyARGB, {0xFF}, Bytes({0xFF, 0x11, 0x22, 0x33})},
    {"ABGR alpha 80", d::kCopyABGR, {0x80}, Bytes({0x80, 0x33, 0x22, 0x11})},
    {"RGBA alpha 80", d::kCopyRGBA, {0x80}, Bytes({0x11, 0x22, 0x33, 0x80})},
    {"BGRA alpha 80", d::kCopyBGRA, {0x80}, Bytes({0x33, 0x22, 0x11, 0x80})},
    {"XRGB", d::kCopyXRGB, {}, Bytes({0xAA, 0x11, 0x22, 0x33})},
    {"XBGR", d::kCopyXBGR, {}, Bytes({0xAA, 0x33, 0x22, 0x11})},
    {"RGBX", d::kCopyRGBX, {}, Bytes({0x11, 0x22, 0x33, 0xDD})},
    {"BGRX", d::kCopyBGRX, {}, Bytes({0x33, 0x22, 0x11, 0xDD})},
    {"ARGB alpha 256: its low byte", d::kCopyARGB, {256}, Bytes({0x00, 0x11, 0x22, 0x33})},
    {"RGBA alpha -1: its low byte", d::kCopyRGBA, {-1}, Bytes({0x11, 0x22, 0x33, 0xFF})},
    {"method 11 big-endian, 0x80: ARGB", d::kCopyARGBEndian, {false, 0x80}, Bytes({0x80, 0x11, 0x22, 0x33})},
    {"method 11 big-endian, 256: XRGB", d::kCopyARGBEndian, {false, 256}, Bytes({0xAA, 0x11, 0x22, 0x33})},
    {"method 11 little-endian, 0x80: BGRA", d::kCopyARGBEndian, {true, 0x80}, Bytes({0x33, 0x22, 0x11, 0x80})},
    {"method 11 little-endian, -1: BGRX", d::kCopyARGBEndian, {true, -1}, Bytes({0x33, 0x22, 0x11, 0xDD})},
    // The ends of the alpha range are alpha values.
    {"method 11 big-endian, 255: ARGB", d::kCopyARGBEndian, {false, 255}, Bytes({0xFF, 0x11, 0x22, 0x33})},
    {"method 11 little-endian, 255: BGRA", d::kCopyARGBEndian, {true, 255}, Bytes({0x33, 0x22, 0x11, 0xFF})},
    {"method 11 big-endian, 0: ARGB", d::kCopyARGBEndian, {false, 0}, Bytes({0x00, 0x11, 0x22, 0x33})},
    {"method 11 little-endian, 0: BGRA", d::kCopyARGBEndian, {true, 0}, Bytes({0x33, 0x22, 0x11, 0x00})},
    {"method 11 with 0x100, a false boolean",
     d::kCopyARGBEndian,
     {Arg::Word(0x100), 0},
     Bytes({0x00, 0x11, 0x22, 0x33})},
    {"R at stride 4 from 1", d::kCopyR, {4}, Bytes({0xAA, 0x11, 0xCC, 0xDD}), 1},
    {"B at stride 1", d::kCopyB, {1}, Bytes({0x33, 0xBB, 0xCC, 0xDD})},
    {"G at stride -1", d::kCopyG, {-1}, Bytes({0x22, 0xBB, 0xCC, 0xDD})},
};
INSTANTIATE_TEST_SUITE_P(Layouts, WriteCases, ::testing::ValuesIn(kWriteCases));

TEST_F(PictureToBlock, PixelsFollowEachOtherWithoutGapsFromRowToRow) {
    // 2 x 2 as RGB: 12 bytes from the offset, the second row from offset + 6; the byte after stays.
    void* picture = Picture(2, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C});
    void* block = Block(std::string(15, '\x5A'));
    EXPECT_TRUE(FromPicture(picture, d::kCopyRGB, {Obj(block), 2}));
    EXPECT_EQ(host.MemoryBlockBytes(block), Bytes({0x5A, 0x5A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x5A}));
}

struct StrideCase {
    const char* what;
    std::int32_t offset, stride;
    std::string block;  // from 8 bytes of 0x5A
};

// A 2 x 2 picture of reds 0x10, 0x20, 0x30, 0x40: bytes between samples stay, stride 0 keeps the last.
TEST_F(PictureToBlock, ChannelByteKGoesToOffsetPlusKTimesPixelByteSize) {
    void* picture = Picture(2, 2, {0x10FFFF, 0x20FFFF, 0x30FFFF, 0x40FFFF});
    const StrideCase cases[] = {
        {"stride 1", 0, 1, Bytes({0x10, 0x20, 0x30, 0x40, 0x5A, 0x5A, 0x5A, 0x5A})},
        {"stride 2 from 1", 1, 2, Bytes({0x5A, 0x10, 0x5A, 0x20, 0x5A, 0x30, 0x5A, 0x40})},
        {"stride 0: the last pixel remains", 3, 0, Bytes({0x5A, 0x5A, 0x5A, 0x40, 0x5A, 0x5A, 0x5A, 0x5A})},
        {"stride -2 back to the first byte", 6, -2, Bytes({0x40, 0x5A, 0x30, 0x5A, 0x20, 0x5A, 0x10, 0x5A})},
    };
    for (const StrideCase& c : cases) {
        SCOPED_TRACE(c.what);
        void* block = Block(std::string(8, '\x5A'));
        EXPECT_TRUE(FromPicture(picture, d::kCopyR, {Obj(block), c.offset, c.stride}));
        EXPECT_EQ(host.MemoryBlockBytes(block), c.block);
    }
}

struct DepthCase {
    const char* what;
    testhost::PictureSpec spec;
};

// Pictures that are not 32-bit GDI bitmaps are written from their redrawn 32-bit copy: what the block
// gets is the picture's pixels as the host holds them, and the picture stays as it was.
TEST_F(PictureToBlock, PicturesOfEveryDepthAndKind) {
    const Colors colors = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x0F1E2D};
    std::vector<DepthCase> cases;
    for (std::int32_t depth : {32, 24, 16, 8}) {
        testhost::PictureSpec spec;
        spec.depth = depth;
        cases.push_back({"depth", spec});
    }
    testhost::PictureSpec kind5;
    kind5.descriptionKind = 5;
    cases.push_back({"a description of kind 5", kind5});
    testhost::PictureSpec withoutBits;
    withoutBits.nullBits = true;
    cases.push_back({"a bitmap without pixel memory", withoutBits});
#if !defined(_WIN32)
    testhost::PictureSpec padded;
    padded.extraRowPadding = 12;
    cases.push_back({"rows padded beyond GDI's", padded});
#endif
    for (DepthCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.spec.depth));
        c.spec.width = 3;
        c.spec.height = 2;
        void* picture = Picture(c.spec, colors);
        ASSERT_NE(picture, nullptr);
        std::string rgb, red;
        for (std::uint32_t color : host.Pixels(picture)) {
            rgb += Bytes({int(color >> 16 & 0xFF), int(color >> 8 & 0xFF), int(color & 0xFF)});
            red += Bytes({int(color >> 16 & 0xFF)});
        }
        void* block = Block(18);
        EXPECT_TRUE(FromPicture(picture, d::kCopyRGB, {Obj(block), 0}));
        EXPECT_EQ(host.MemoryBlockBytes(block), rgb);
        void* channel = Block(6);
        EXPECT_TRUE(FromPicture(picture, d::kCopyR, {Obj(channel), 0, 1}));
        EXPECT_EQ(host.MemoryBlockBytes(channel), red);
        EXPECT_EQ(host.LiveObjectCount(), 3u) << "no redrawn copy outlives its call";
        host.ReleaseTestReferences();
    }
}

// Every layout written and read back by its unpacking method gives the picture again, on a picture
// wide enough for every kernel's wide steps and its tail.
TEST_F(PictureToBlock, EveryLayoutRoundTrips) {
    const std::int32_t width = 67, height = 3;
    Colors colors;
    for (std::int32_t k = 0; k < width * height; ++k)
        colors.push_back(static_cast<std::uint32_t>(k) * 0x010305u & 0xFFFFFF);
    void* picture = Picture(width, height, colors);
    struct RoundTrip {
        const char* copy;
        std::vector<Arg> extra;
        const char* read;
        std::vector<Arg> readExtra;
        int bytesPerPixel;
    };
    const RoundTrip trips[] = {
        {d::kCopyRGB, {}, d::kRGBToPicture, {}, 3},
        {d::kCopyBGR, {}, d::kBGRToPicture, {}, 3},
        {d::kCopyARGB, {0x80}, d::kARGBToPicture, {}, 4},
        {d::kCopyABGR, {0x80}, d::kABGRToPicture, {}, 4},
        {d::kCopyRGBA, {0x80}, d::kRGBAToPicture, {}, 4},
        {d::kCopyBGRA, {0x80}, d::kBGRAToPicture, {}, 4},
        {d::kCopyXRGB, {}, d::kARGBToPicture, {}, 4},
        {d::kCopyXBGR, {}, d::kABGRToPicture, {}, 4},
        {d::kCopyRGBX, {}, d::kRGBAToPicture, {}, 4},
        {d::kCopyBGRX, {}, d::kBGRAToPicture, {}, 4},
        {d::kCopyARGBEndian, {true, 0x80}, d::kARGBEndianToPicture, {true}, 4},
        {d::kCopyARGBEndian, {false, 0x80}, d::kARGBEndianToPicture, {false}, 4},
    };
    for (const RoundTrip& trip : trips) {
        SCOPED_TRACE(trip.copy);
        void* block = Block(static_cast<std::size_t>(width * height * trip.bytesPerPixel));
        std::vector<Arg> copyArgs = {Obj(block), 0};
        copyArgs.insert(copyArgs.end(), trip.extra.begin(), trip.extra.end());
        ASSERT_TRUE(FromPicture(picture, trip.copy, copyArgs));
        std::vector<Arg> readArgs = {Obj(block), 0, width, height};
        readArgs.insert(readArgs.end(), trip.readExtra.begin(), trip.readExtra.end());
        void* rebuilt = ToPicture(trip.read, readArgs);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(host.Pixels(rebuilt), colors);
    }
}

// Results of 16 MiB and more are written with streaming stores: a 2048 x 2048 picture written as BGRA
// (after a 4-byte offset, so the kernels align their stores first) and read back, and grey levels
// spread over a picture of that size.
TEST_F(PictureToBlock, LargeResultsStreamPastTheCaches) {
    const std::int32_t side = 2048;
    const std::size_t pixels = std::size_t{side} * side;
    Colors colors(pixels);
    for (std::size_t k = 0; k < pixels; ++k) colors[k] = static_cast<std::uint32_t>(k * 2654435761u) & 0xFFFFFF;
    void* picture = Picture(side, side, colors);
    void* block = Block(4 + 4 * pixels);
    ASSERT_TRUE(FromPicture(picture, d::kCopyBGRA, {Obj(block), 4, 0x80}));
    const std::string bytes = host.MemoryBlockBytes(block);
    std::string expected(4, '\0');
    for (std::uint32_t c : colors) expected += Bytes({int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16), 0x80});
    ASSERT_TRUE(bytes == expected) << "the first difference at byte "
                                   << std::mismatch(bytes.begin(), bytes.end(), expected.begin()).first - bytes.begin();
    void* rebuilt = ToPicture(d::kBGRAToPicture, {Obj(block), 4, side, side});
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(host.Pixels(rebuilt) == colors);

    void* grey = ToPicture(d::kGreyToPicture, {Obj(block), 0, side, side, 1});
    ASSERT_NE(grey, nullptr);
    Colors greys(pixels);
    for (std::size_t k = 0; k < pixels; ++k) {
        const std::uint32_t g = static_cast<std::uint8_t>(bytes[k]);
        greys[k] = g << 16 | g << 8 | g;
    }
    EXPECT_TRUE(host.Pixels(grey) == greys);
}

TEST_F(PictureToBlock, RefusalsAndFailuresWriteNothing) {
    void* picture = OnePixel();
    void* block = Block(filled_);
    const auto refused = [&](void* instance, std::vector<Arg> args, const char* declaration = d::kCopyBGRA) {
        const testhost::CallResult r = host.CallMethod("Picture", Obj(instance), declaration, std::move(args));
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_FALSE(r.boolean);
        EXPECT_EQ(host.MemoryBlockBytes(block), filled_);
    };
    refused(nullptr, {Obj(block), 0, 0x80});
    refused(picture, {nullptr, 0, 0x80});
    refused(picture, {Obj(block), -1, 0x80});
    refused(picture, {Obj(block), -1, 1}, d::kCopyR);
    // Channel walks that would reach before the block's first byte.
    void* wide = Picture(3, 1, {0, 0, 0});
    refused(wide, {Obj(block), 0, -1}, d::kCopyG);
    refused(wide, {Obj(block), 1, -1}, d::kCopyB);
    refused(wide, {Obj(block), 3, -2}, d::kCopyR);

    for (const char* service : {"memoryBlockGetPtr", "REALLockPictureDescription"}) {
        SCOPED_TRACE(service);
        host.FailService(service);
        refused(picture, {Obj(block), 0, 0x80});
        host.StopFailing(service);
    }
    // A picture that must be redrawn, when the host cannot draw.
    void* grey = Picture(1, 1, {0x808080}, 8);
    host.FailService("pluginPictureGraphicsGetter");
    refused(grey, {Obj(block), 0, 0x80});
    host.StopFailing("pluginPictureGraphicsGetter");
    host.FailService("newPicture");
    refused(grey, {Obj(block), 0, 0x80});
    host.StopFailing("newPicture");
}

// A negative offset is refused from the arguments alone: the picture is neither locked nor redrawn.
TEST_F(PictureToBlock, ANegativeOffsetIsRefusedBeforeThePictureIsTouched) {
    void* block = Block(filled_);
    for (const std::int32_t depth : {32, 24, 8}) {
        SCOPED_TRACE(::testing::Message() << depth << " bits");
        void* picture = Picture(1, 1, {0x808080}, depth);
        EXPECT_FALSE(FromPicture(picture, d::kCopyBGRA, {Obj(block), -1, 0x80}));
        EXPECT_FALSE(FromPicture(picture, d::kCopyRGB, {Obj(block), INT32_MIN}));
        EXPECT_FALSE(FromPicture(picture, d::kCopyG, {Obj(block), -1, 1}));
        EXPECT_FALSE(FromPicture(picture, d::kCopyARGBEndian, {Obj(block), -4, true, 0x80}));
    }
    EXPECT_EQ(host.ServiceCalls("REALLockPictureDescription"), 0);
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0);
    EXPECT_EQ(host.ServiceCalls("memoryBlockGetPtr"), 0);
    EXPECT_EQ(host.MemoryBlockBytes(block), filled_);
}

// A block without an address is refused at every offset, not only where the address would be used as
// it is: null plus an offset is no address either.
TEST_F(PictureToBlock, ABlockWithoutAnAddressIsRefusedAtEveryOffset) {
    void* block = Block(std::string(64, '\x5A'));
    void* picture = OnePixel();
    host.FailService("memoryBlockGetPtr");
    for (const std::int32_t offset : {0, 1, 4, 60}) {
        SCOPED_TRACE(::testing::Message() << "offset " << offset);
        EXPECT_FALSE(FromPicture(picture, d::kCopyBGRA, {Obj(block), offset, 0x80}));
        EXPECT_FALSE(FromPicture(picture, d::kCopyRGB, {Obj(block), offset}));
        EXPECT_FALSE(FromPicture(picture, d::kCopyR, {Obj(block), offset, 1}));
    }
    EXPECT_EQ(host.MemoryBlockBytes(block), std::string(64, '\x5A'));
}

// A host that releases references but cannot take them: no picture can be held by a lock (its release
// would free a redrawn copy while it is read, or the caller's picture), so every copy into a block is
// refused and leaves the block as it was. A new picture needs no reference beyond its creation's.
TEST_F(PictureToBlock, WithoutLockObjectNoPictureIsCopiedButBlocksStillBecomePictures) {
    host.Withhold("REALLockObject");
    void* block = Block(filled_);
    for (const std::int32_t depth : {32, 24, 16, 8}) {
        SCOPED_TRACE(::testing::Message() << depth << " bits");
        void* picture = Picture(1, 1, {0x808080}, depth);
        EXPECT_FALSE(FromPicture(picture, d::kCopyBGRA, {Obj(block), 0, 0x80}));
        EXPECT_FALSE(FromPicture(picture, d::kCopyRGB, {Obj(block), 0}));
        EXPECT_FALSE(FromPicture(picture, d::kCopyR, {Obj(block), 0, 1}));
        EXPECT_EQ(host.MemoryBlockBytes(block), filled_);
    }
    void* made = ToPicture(d::kBGRAToPicture, {Obj(block), 0, 1, 1});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(host.Pixels(made), Colors({0xCCBBAA}));
}

// On a 32-bit process a channel's walk can leave the address space with a small picture. The host tells
// no size here, which would refuse these calls first.
TEST_F(PictureToBlock, WalksThatLeaveTheAddressSpaceAreRefused) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit process holds every walk of 32-bit strides";
    host.SetBlockSizeAnswer({false, std::nullopt});
    void* picture = Picture(2, 2, {1, 2, 3, 4});
    void* block = Block(filled_);
    EXPECT_FALSE(FromPicture(picture, d::kCopyR, {Obj(block), 0, 0x7FFFFFFF}));
    EXPECT_FALSE(FromPicture(picture, d::kCopyG, {Obj(block), 0x7FFFFFFF, 0x60000000}));
    EXPECT_EQ(host.MemoryBlockBytes(block), filled_);
}

}  // namespace
