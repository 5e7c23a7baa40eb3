// The choice of composition from a combine call's arguments, the Boolean slot and the colour channels.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "composer/variant.h"

namespace {

using composer::Variant;

// Stands for a colour that is not given. The rows with -200, -5 and -7 show that any negative
// value counts the same, while 0 is black and does count as a colour.
constexpr std::int32_t kNone = -1;

struct ChoiceCase {
    const char* what;
    composer::CombineChoice choice;  // dest, image, mask given; width, height; fore, mask colour
    Variant variant;
    // GoogleTest finds this friend through the argument's type and prints the row's description
    // for a failing case instead of its raw bytes.
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.what; }
};

// Rows are filled by position, so the order of the fields matters. The refused rows come first and
// show that a missing picture or an empty size outweighs a mask or colours that are given.
const ChoiceCase kChoiceCases[] = {
    {"no destination", {false, true, false, 5, 5, kNone, kNone}, Variant::Refused},
    {"no image", {true, false, true, 5, 5, kNone, kNone}, Variant::Refused},
    {"zero width", {true, true, true, 0, 5, kNone, kNone}, Variant::Refused},
    {"negative height", {true, true, false, 5, -1, 0, 0}, Variant::Refused},
    {"short form: no colours", {true, true, false, 5, 5, kNone, kNone}, Variant::FastCopy},
    {"negative fore colour, no mask colour", {true, true, false, 5, 5, -200, kNone}, Variant::FastCopy},
    {"both colours negative", {true, true, false, 5, 5, kNone, -5}, Variant::FastCopy},
    {"black fore colour is a colour", {true, true, false, 5, 5, 0, kNone}, Variant::ForeColour},
    {"fore colour, negative mask colour", {true, true, false, 5, 5, 0xFF0000, -7}, Variant::ForeColour},
    {"black mask colour is a colour", {true, true, false, 5, 5, kNone, 0}, Variant::MaskColour},
    {"mask colour wins over fore colour", {true, true, false, 5, 5, 0x00FF00, 0x808080}, Variant::MaskColour},
    {"a mask picture, no colours", {true, true, true, 5, 5, kNone, kNone}, Variant::MaskCombine},
    {"a mask picture beats both colours", {true, true, true, 5, 5, 0x123456, 0x654321}, Variant::MaskCombine},
    {"1 x 1 is a rectangle", {true, true, false, 1, 1, kNone, kNone}, Variant::FastCopy},
};

class ChooseVariant : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseVariant, FollowsMaskThenMaskColourThenForeColour) {
    EXPECT_EQ(composer::ChooseVariant(GetParam().choice), GetParam().variant);
}

// Turns each row into a test of its own, numbered from 0, so one failing row does not hide the
// others. Inserting a row shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Cases, ChooseVariant, ::testing::ValuesIn(kChoiceCases));

TEST(HostBoolean, OnlyTheLowByteCounts) {
    EXPECT_FALSE(composer::HostBoolean(0));
    EXPECT_FALSE(composer::HostBoolean(0x100));
    // Negative and far from zero as a whole, yet false because its low byte is 0. A plain
    // comparison with zero would get this one wrong.
    EXPECT_FALSE(composer::HostBoolean(static_cast<std::int32_t>(0xFFFFFF00u)));
    EXPECT_TRUE(composer::HostBoolean(1));
    EXPECT_TRUE(composer::HostBoolean(0x101));
    // One set bit anywhere in the low byte is enough, not just the lowest bit.
    EXPECT_TRUE(composer::HostBoolean(0x80));
}

TEST(ChannelsOf, ByteZeroIsBlueAndBitsAboveRedAreIgnored) {
    const composer::ChannelWeights red = composer::ChannelsOf(0x00FF0000);
    EXPECT_EQ(red.c[0], 0);
    EXPECT_EQ(red.c[1], 0);
    EXPECT_EQ(red.c[2], 255);
    // The top byte 0x7F must reach none of the three channels.
    const composer::ChannelWeights high = composer::ChannelsOf(0x7F123456);
    EXPECT_EQ(high.c[0], 0x56);
    EXPECT_EQ(high.c[1], 0x34);
    EXPECT_EQ(high.c[2], 0x12);
}

TEST(MaskColourWeights, UseColoursFalseMeansWeightsZero) {
    const composer::ChannelWeights used = composer::MaskColourWeights(1, 0x102030);
    EXPECT_EQ(used.c[0], 0x30);
    EXPECT_EQ(used.c[1], 0x20);
    EXPECT_EQ(used.c[2], 0x10);
    // 0x100 and 0x7F00 are not zero but have a low byte of 0, so they count as false too. The
    // white colour would give weights of 255 if it were used, and the OR is 0 only when all three
    // weights are.
    for (std::int32_t falseSlot : {0, 0x100, 0x7F00}) {
        const composer::ChannelWeights unused = composer::MaskColourWeights(falseSlot, 0xFFFFFF);
        EXPECT_EQ(unused.c[0] | unused.c[1] | unused.c[2], 0) << falseSlot;
    }
}

}  // namespace
