// Blocks whose size the host tells: both directions refuse a call that would touch a byte outside
// [0, Size) before the first pixel (nil and no picture made, or false with the block as it was and the
// picture unlocked), at the edges of the rule: the last byte inside and one past it, offsets near 2^31,
// strides of 0, -1 and large, channels walking back from the offset. A call that stays inside gives what
// it gives on a block whose size is not told. A host that tells no size (no service, false, 0 or below)
// leaves the caller's word as the only bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/pixelmemory/pixel_memory_fixture.h"

namespace {

using testhost::Arg;
using testhost::BlockSizeAnswer;
namespace d = qzrtest::pixelmemory_declarations;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A block-to-picture method and the picture method that writes the same bytes back.
struct Direction {
    const char* toPicture;
    const char* fromPicture;
    bool strided;  // the grey and single-channel forms: one byte a pixel, `step` apart
};
constexpr Direction kRGB = {d::kRGBToPicture, d::kCopyRGB, false};
constexpr Direction kBGRA = {d::kBGRAToPicture, d::kCopyBGRA, false};
constexpr Direction kGrey = {d::kGreyToPicture, d::kCopyG, true};

struct SizeCase {
    const char* what;
    Direction direction;
    std::int32_t offset, width, height;
    std::int32_t step;                     // the stride of a strided form
    std::int32_t blockBytes;               // the block the test makes
    std::optional<std::int32_t> toldSize;  // what the host tells in place of blockBytes
    bool inside;
};

const SizeCase kSizeCases[] = {
    {"RGB: the last byte is the block's last", kRGB, 0, 2, 2, 0, 12, {}, true},
    {"RGB: one byte past the end", kRGB, 0, 2, 2, 0, 11, {}, false},
    {"RGB after an offset: the last byte inside", kRGB, 3, 2, 2, 0, 15, {}, true},
    {"RGB after an offset: one past", kRGB, 4, 2, 2, 0, 15, {}, false},
    {"RGB at the offset just past the block", kRGB, 15, 1, 1, 0, 15, {}, false},
    {"BGRA: exactly the block", kBGRA, 0, 3, 1, 0, 12, {}, true},
    {"BGRA: a row too many", kBGRA, 0, 3, 2, 0, 12, {}, false},
    {"BGRA: 32-bit pixels in a block made for 24-bit ones", kBGRA, 0, 2, 2, 0, 12, {}, false},
    // Sums that wrap in 32 bits: offset + 4 × 2 − 1 is 2^31 + 3, below 0 as a 32-bit integer.
    {"BGRA near 2^31 of a block of 2^31 - 1 bytes", kBGRA, kMax - 3, 2, 1, 0, 64, kMax, false},
    {"RGB: the offset is the last byte of a 2^31 - 1 block, the pixel runs past", kRGB, kMax - 1, 1, 1, 0, 64, kMax,
     false},
    {"grey: the byte at offset 2^31 - 1 of a block of 2^31 - 1 bytes", kGrey, kMax, 1, 1, 1, 64, kMax, false},
    {"grey stride 1: the last byte inside", kGrey, 0, 3, 3, 1, 9, {}, true},
    {"grey stride 1: one past", kGrey, 1, 3, 3, 1, 9, {}, false},
    {"grey stride 0 reads the byte at the offset alone", kGrey, 5, 3, 3, 0, 6, {}, true},
    {"grey stride 0 at the offset just past the block", kGrey, 6, 3, 3, 0, 6, {}, false},
    {"grey stride -1 back to the first byte", kGrey, 8, 3, 3, -1, 9, {}, true},
    {"grey stride -1 from one past the end", kGrey, 9, 3, 3, -1, 9, {}, false},
    {"grey stride -5 back from the last byte", kGrey, 10, 1, 3, -5, 11, {}, true},
    {"grey stride -5 from one past the end", kGrey, 10, 1, 3, -5, 10, {}, false},
    {"grey stride 1000: the second sample is the last byte", kGrey, 0, 2, 1, 1000, 1001, {}, true},
    {"grey stride 1000: the second sample one past", kGrey, 0, 2, 1, 1000, 1000, {}, false},
    {"grey stride 2^31 - 1 from 0", kGrey, 0, 2, 1, kMax, 64, kMax, false},
    {"grey stride -2^31 from 2^31 - 1", kGrey, kMax, 2, 1, kMin, 64, kMax, false},
    {"a told size smaller than the block bounds the call", kRGB, 0, 2, 2, 0, 16, 11, false},
    {"a told size larger than the call: inside", kGrey, 0, 4, 4, 1, 16, 16, true},
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.what; }

class BlockSize : public qzrtest::PixelMemoryFixture, public ::testing::WithParamInterface<SizeCase> {
  protected:
    // A block of distinct bytes: every pixel read from it says where it came from.
    void* Numbered(std::int32_t bytes) {
        std::string numbered(static_cast<std::size_t>(bytes), '\0');
        for (std::size_t i = 0; i < numbered.size(); ++i) numbered[i] = static_cast<char>(i * 7 + 1);
        return Block(numbered);
    }
    std::vector<Arg> ToPictureArgs(const SizeCase& c, void* block) {
        std::vector<Arg> args = {Obj(block), c.offset, c.width, c.height};
        if (c.direction.strided) args.push_back(c.step);
        return args;
    }
    std::vector<Arg> FromPictureArgs(const SizeCase& c, void* block) {
        std::vector<Arg> args = {Obj(block), c.offset};
        if (c.direction.fromPicture == d::kCopyBGRA) args.push_back(0x80);
        if (c.direction.strided) args.push_back(c.step);
        return args;
    }
    static BlockSizeAnswer Told(const SizeCase& c) { return {true, c.toldSize}; }
};

// Nothing made for a refused read: no picture, no array read; what is read inside the block is what
// the same call reads where the size is not told.
TEST_P(BlockSize, BlockToPicture) {
    const SizeCase& c = GetParam();
    void* block = Numbered(c.blockBytes);
    const std::string before = host.MemoryBlockBytes(block);
    host.SetBlockSizeAnswer(Told(c));
    const int madeBefore = host.ServiceCalls("newPicture");
    const int askedBefore = host.ServiceCalls("REALGetPropValueInt");
    void* made = ToPicture(c.direction.toPicture, ToPictureArgs(c, block));
    // The size is asked once, or not at all where the arguments alone refuse the call.
    const int asked = host.ServiceCalls("REALGetPropValueInt") - askedBefore;
    EXPECT_EQ(asked, c.inside ? 1 : std::min(asked, 1));
    EXPECT_EQ(host.MemoryBlockBytes(block), before);
    if (!c.inside) {
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(host.ServiceCalls("newPicture"), madeBefore) << "a refused call makes no picture";
        return;
    }
    ASSERT_NE(made, nullptr);
    if (c.blockBytes != c.toldSize.value_or(c.blockBytes)) return;  // told more than there is: read no further
    host.SetBlockSizeAnswer({false, std::nullopt});
    void* unchecked = ToPicture(c.direction.toPicture, ToPictureArgs(c, block));
    ASSERT_NE(unchecked, nullptr);
    EXPECT_EQ(host.Pixels(made), host.Pixels(unchecked));
}

// A refused write leaves the block as it was and the picture unlocked, a redrawn copy of a 24-bit
// picture released; a write inside the block writes what it writes where the size is not told.
TEST_P(BlockSize, PictureToBlock) {
    const SizeCase& c = GetParam();
    std::vector<std::uint32_t> colors(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
    for (std::size_t k = 0; k < colors.size(); ++k)
        colors[k] = 0x102030u * static_cast<std::uint32_t>(k + 1) & 0xFFFFFF;
    for (const std::int32_t depth : {32, 24}) {
        SCOPED_TRACE(::testing::Message() << depth << " bits");
        void* picture = Picture(c.width, c.height, colors, depth);
        void* block = Numbered(c.blockBytes);
        const std::string before = host.MemoryBlockBytes(block);
        host.SetBlockSizeAnswer(Told(c));
        const bool written = FromPicture(picture, c.direction.fromPicture, FromPictureArgs(c, block));
        EXPECT_EQ(written, c.inside);
        if (!c.inside) {
            EXPECT_EQ(host.MemoryBlockBytes(block), before);
            continue;
        }
        if (c.blockBytes != c.toldSize.value_or(c.blockBytes)) continue;
        void* unchecked = Numbered(c.blockBytes);
        host.SetBlockSizeAnswer({false, std::nullopt});
        EXPECT_TRUE(FromPicture(picture, c.direction.fromPicture, FromPictureArgs(c, unchecked)));
        EXPECT_EQ(host.MemoryBlockBytes(block), host.MemoryBlockBytes(unchecked));
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, BlockSize, ::testing::ValuesIn(kSizeCases));

class BlockSizeAnswers : public qzrtest::PixelMemoryFixture {};

// 2 x 2 pixels as RGB need 12 bytes; the block has 16 and the host says 8. Told, the call is refused;
// not told (no service, false, 0 or below), it reads and writes through as the caller vouches.
TEST_F(BlockSizeAnswers, WithoutAToldSizeTheCallGoesOn) {
    struct Answer {
        const char* what;
        BlockSizeAnswer answer;
        bool withheld;
        bool goesOn;
    };
    const Answer answers[] = {
        {"a size of 8", {true, 8}, false, false},       {"false", {false, std::nullopt}, false, true},
        {"a size of 0", {true, 0}, false, true},        {"a size of -1", {true, -1}, false, true},
        {"a size of -2^31", {true, kMin}, false, true}, {"no such service", {true, 8}, true, true},
    };
    const std::vector<std::uint32_t> colors = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
    void* picture = Picture(2, 2, colors);
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        host.SetBlockSizeAnswer(a.answer);
        if (a.withheld) host.Withhold("REALGetPropValueInt");
        void* block = Block(std::string(16, '\x5A'));
        EXPECT_EQ(FromPicture(picture, d::kCopyRGB, {Obj(block), 0}), a.goesOn);
        EXPECT_EQ(host.MemoryBlockBytes(block).substr(0, 12),
                  a.goesOn ? qzrtest::Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) : std::string(12, '\x5A'));
        void* read = ToPicture(d::kRGBToPicture, {Obj(block), 0, 2, 2});
        EXPECT_EQ(read != nullptr, a.goesOn);
        if (a.goesOn && read != nullptr) {
            EXPECT_EQ(host.Pixels(read), colors);
        }
        host.Provide("REALGetPropValueInt");
    }
}

// The scaled and table grey forms take the same rule, and a refused table call reads no array.
TEST_F(BlockSizeAnswers, EveryGreyFormIsBounded) {
    void* block = Block(std::string(4, '\x40'));
    void* levels = Array({1, 2, 3});
    EXPECT_EQ(ToPicture(d::kScaledGreyToPicture, {Obj(block), 0, 5, 1, 1, 256, 256, 256}), nullptr);
    EXPECT_EQ(ToPicture(d::kTableGreyToPicture, {Obj(block), 0, 5, 1, 1, Obj(levels), Obj(levels), Obj(levels)}),
              nullptr);
    EXPECT_EQ(host.ServiceCalls("RuntimeUBound"), 0);
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0);
    EXPECT_NE(ToPicture(d::kScaledGreyToPicture, {Obj(block), 0, 4, 1, 1, 256, 256, 256}), nullptr);
    EXPECT_NE(ToPicture(d::kTableGreyToPicture, {Obj(block), 0, 4, 1, 1, Obj(levels), Obj(levels), Obj(levels)}),
              nullptr);
    // Every packed picture method and method 11's four branches.
    void* picture = Picture(1, 1, {0x112233});
    const std::string filled = std::string(3, '\x5A');
    void* small = Block(filled);
    const char* const fourByteLayouts[] = {d::kCopyXRGB, d::kCopyXBGR, d::kCopyRGBX, d::kCopyBGRX};
    for (const char* declaration : fourByteLayouts) EXPECT_FALSE(FromPicture(picture, declaration, {Obj(small), 0}));
    for (const char* declaration : {d::kCopyARGB, d::kCopyABGR, d::kCopyRGBA, d::kCopyBGRA}) {
        EXPECT_FALSE(FromPicture(picture, declaration, {Obj(small), 0, 0x80}));
    }
    for (const bool littleEndian : {false, true}) {
        for (const std::int32_t alpha : {0x80, -1}) {
            EXPECT_FALSE(FromPicture(picture, d::kCopyARGBEndian, {Obj(small), 0, littleEndian, alpha}));
        }
    }
    EXPECT_EQ(host.MemoryBlockBytes(small), filled);
    EXPECT_TRUE(FromPicture(picture, d::kCopyBGR, {Obj(small), 0}));
    EXPECT_TRUE(FromPicture(picture, d::kCopyB, {Obj(small), 2, -1}));
    EXPECT_EQ(host.MemoryBlockBytes(small), qzrtest::Bytes({0x33, 0x22, 0x33}));
}

}  // namespace
