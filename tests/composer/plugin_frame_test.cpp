// The frame of every composition on the simulated host's pictures: clipping, depths (8- and 16-bit
// sources through their redrawn copy, a destination of another depth refused), the mask-size
// precondition, a picture that is both read and written, host services that fail, and the
// bookkeeping of every call (the fixture's calls fail on a reference or lock left, or a canary written).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/composer/composer_fixture.h"

namespace composertest {
namespace {

using testhost::Arg;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kNone = -1;

// The arguments of the combine that runs `rule`, with a mask colour or fore colour of `colour`.
struct RuleCall {
    Rule rule;
    std::uint32_t colour;
};
constexpr RuleCall kEveryRule[] = {
    {Rule::Copy, 0}, {Rule::Mask, 0}, {Rule::ForeColour, 0x2080E0}, {Rule::MaskColour, 0x60A0FF}};

const char* NameOf(Rule rule) {
    switch (rule) {
        case Rule::Copy: return "copy";
        case Rule::Mask: return "mask";
        case Rule::ForeColour: return "fore colour";
        case Rule::MaskColour: return "mask colour";
    }
    return "?";
}

class ComposerFrameTest : public ComposerTest {
  protected:
    // Runs `call` on the pictures and checks the destination against the model; returns the result.
    bool RunAndCompare(const RuleCall& call, void* destination, void* image, void* mask, const Rectangle& r,
                       const std::string& what) {
        const Image before = Snapshot(destination), imageColours = Snapshot(image);
        const Image maskColours = mask != nullptr ? Snapshot(mask) : Image{};
        bool done = false;
        switch (call.rule) {
            case Rule::Copy: done = Copy(destination, image, r); break;
            case Rule::Mask: done = Combine(destination, image, mask, r, true, kNone, kNone); break;
            case Rule::ForeColour:
                done = Combine(destination, image, nullptr, r, true, static_cast<std::int32_t>(call.colour), kNone);
                break;
            case Rule::MaskColour:
                done = Combine(destination, image, nullptr, r, true, kNone, static_cast<std::int32_t>(call.colour));
                break;
        }
        const Image expected =
            done ? Expected(call.rule, before, imageColours, mask != nullptr ? &maskColours : nullptr, r, call.colour)
                 : before;
        EXPECT_EQ(host.Pixels(destination), expected.colours) << what << ", " << NameOf(call.rule);
        return done;
    }
};

// --- Clipping ---------------------------------------------------------------------------------------------

struct ClipCase {
    const char* what;
    Rectangle r;
    std::int32_t sourceWidth, sourceHeight, destWidth, destHeight;
    bool anything;  // whether a pixel is left to compose
};

TEST_F(ComposerFrameTest, ClipsToBothPicturesAndFailsWhenNothingIsLeft) {
    const ClipCase cases[] = {
        {"source columns 0 to 49 land on 15 to 64", {5, 0, -10, 0, 100, 2}, 50, 3, 200, 3, true},
        {"DestX -3: columns 0 to 6 get source 3 to 9", {-3, 0, 0, 0, 10, 2}, 12, 2, 12, 2, true},
        {"the largest width at DestX 1", {1, 0, 0, 0, kMax, 1}, 40, 2, 30, 2, true},
        {"the largest width at DestX 1, narrower source", {1, 0, 0, 0, kMax, 1}, 10, 2, 30, 2, true},
        {"the largest sizes", {0, 0, 0, 0, kMax, kMax}, 9, 5, 7, 6, true},
        {"exactly the last pixel of the last row", {9, 5, 3, 2, 1, 1}, 10, 6, 10, 6, true},
        {"negative starts on every side", {-2, -3, -1, -4, 20, 20}, 8, 9, 10, 7, true},
        {"entirely right of the destination", {10, 0, 0, 0, 5, 5}, 20, 20, 10, 6, false},
        {"entirely below the destination", {0, 6, 0, 0, 5, 5}, 20, 20, 10, 6, false},
        {"entirely left of the destination", {-5, 0, 0, 0, 5, 5}, 20, 20, 10, 6, false},
        {"beyond the source", {0, 0, 20, 0, 5, 5}, 20, 20, 10, 6, false},
        {"DestX + Width past the 32-bit range", {5, 1, 0, 0, kMax - 2, 2}, 30, 4, 12, 4, true},
        {"a negative SourceX that pushes DestX past the range", {kMax - 5, 0, -10, 0, 20, 1}, 30, 2, 12, 2, false},
        {"the smallest SourceX", {0, 0, kMin, 0, kMax, 1}, 30, 2, 12, 2, false},
        {"the smallest starts", {kMin, kMin, 0, 0, kMax, kMax}, 30, 30, 12, 12, false},
        {"the smallest DestX, the largest SourceX", {kMin, 0, kMax, 0, kMax, 1}, 30, 2, 12, 2, false},
        {"the largest SourceY", {0, 0, 0, kMax, 5, kMax}, 10, 10, 10, 10, false},
        {"zero width", {0, 0, 0, 0, 0, 5}, 10, 10, 10, 10, false},
        {"negative height", {0, 0, 0, 0, 5, -1}, 10, 10, 10, 10, false},
        {"the smallest width", {0, 0, 0, 0, kMin, 3}, 10, 10, 10, 10, false},
    };
    for (const ClipCase& c : cases) {
        for (const RuleCall& call : kEveryRule) {
            void* destination = NewPicture(c.destWidth, c.destHeight, 32, {}, 1);
            void* image = NewPicture(c.sourceWidth, c.sourceHeight, 24, {}, 2);
            void* mask = call.rule == Rule::Mask ? NewPicture(c.sourceWidth, c.sourceHeight, 32, {}, 3) : nullptr;
            EXPECT_EQ(RunAndCompare(call, destination, image, mask, c.r, c.what), c.anything) << c.what;
        }
    }
}

// --- Depths -----------------------------------------------------------------------------------------------

TEST_F(ComposerFrameTest, EveryDepthCombinationGivesTheModelsColours) {
    // 32 and 24 bits are locked as they are; 8 bits (a grey palette) and 16 bits are read through a
    // redrawn 32-bit copy, so the model takes their colours as the host reads them back.
    const std::int32_t sourceDepths[] = {32, 24, 16, 8};
    const Rectangle r{3, 1, 1, 2, 13, 5};  // block and tail pixels in every row
    for (const RuleCall& call : kEveryRule) {
        for (std::int32_t imageDepth : sourceDepths) {
            for (std::int32_t maskDepth : sourceDepths) {
                if (call.rule != Rule::Mask && maskDepth != 32) continue;
                for (std::int32_t destinationDepth : {32, 24}) {
                    const std::string what = "image " + std::to_string(imageDepth) + ", mask " +
                                             std::to_string(maskDepth) + ", destination " +
                                             std::to_string(destinationDepth);
                    void* destination = NewPicture(19, 7, destinationDepth, {}, 1);
                    void* image = NewPicture(15, 8, imageDepth, {}, 2);
                    void* mask = call.rule == Rule::Mask ? NewPicture(15, 8, maskDepth, {}, 3) : nullptr;
                    EXPECT_TRUE(RunAndCompare(call, destination, image, mask, r, what)) << what;
                }
            }
        }
    }
}

TEST_F(ComposerFrameTest, ADestinationOfAnotherDepthIsRefused) {
    for (std::int32_t depth : {16, 8}) {
        for (const RuleCall& call : kEveryRule) {
            void* destination = NewPicture(6, 5, depth, {}, 1);
            void* image = NewPicture(6, 5, depth, {}, 2);  // a source of that depth would be read
            void* mask = call.rule == Rule::Mask ? NewPicture(6, 5, 32, {}, 3) : nullptr;
            EXPECT_FALSE(RunAndCompare(call, destination, image, mask, {0, 0, 0, 0, 6, 5}, std::to_string(depth)));
        }
    }
}

TEST_F(ComposerFrameTest, OnlyTheRectanglesFourthBytesChangeAndRowPaddingStays) {
    // A 32-bit destination whose fourth bytes are all set: inside the rectangle they become 0, outside
    // they stay. A 24-bit destination 5 pixels wide has 1 byte of padding per row, which the host's
    // canaries guard (a written canary fails the call's check).
    for (const RuleCall& call : kEveryRule) {
        for (std::int32_t depth : {32, 24}) {
            void* destination = NewPicture(5, 4, depth, SampleColours(5, 4, 9, depth == 32));
            void* image = NewPicture(5, 4, 32, SampleColours(5, 4, 10, true));
            void* mask = call.rule == Rule::Mask ? NewPicture(5, 4, 32, SampleColours(5, 4, 11, true)) : nullptr;
            EXPECT_TRUE(RunAndCompare(call, destination, image, mask, {1, 1, 0, 0, 4, 2}, std::to_string(depth)));
        }
    }
}

TEST_F(ComposerFrameTest, TheMaskMustHaveTheImagesSize) {
    struct SizeCase {
        std::int32_t width, height;
        bool accepted;
    };
    for (const SizeCase& s :
         {SizeCase{40, 31, false}, SizeCase{41, 30, false}, SizeCase{39, 30, false}, SizeCase{40, 30, true}}) {
        void* destination = NewPicture(40, 30, 32, {}, 1);
        void* image = NewPicture(40, 30, 24, {}, 2);
        void* mask = NewPicture(s.width, s.height, 32, {}, 3);
        const std::string what = "mask " + std::to_string(s.width) + " x " + std::to_string(s.height);
        EXPECT_EQ(RunAndCompare({Rule::Mask, 0}, destination, image, mask, {0, 0, 0, 0, 1, 1}, what), s.accepted)
            << what;
    }
}

TEST_F(ComposerFrameTest, MissingPicturesGiveFalse) {
    void* picture = NewPicture(4, 4, 32);
    const Image before = Snapshot(picture);
    const Rectangle r{0, 0, 0, 0, 4, 4};
    EXPECT_FALSE(Copy(nullptr, picture, r));
    EXPECT_FALSE(Copy(picture, nullptr, r));
    EXPECT_FALSE(Combine(nullptr, picture, picture, r, true, kNone, kNone));
    EXPECT_FALSE(Combine(picture, nullptr, picture, r, true, 0, 0));
    EXPECT_FALSE(Checked(host.CallMethod("Picture", Arg::Object(picture), kMethodCopy, {nullptr, 0, 0, 0, 0, 4, 4})));
    EXPECT_EQ(host.Pixels(picture), before.colours);
}

// --- One picture read and written --------------------------------------------------------------------------

TEST_F(ComposerFrameTest, APictureComposedOntoItselfReadsTheWholeSourceFirst) {
    struct Shift {
        const char* what;
        Rectangle r;
    };
    const Shift shifts[] = {
        {"one pixel right", {1, 0, 0, 0, 40, 6}}, {"one pixel left", {0, 0, 1, 0, 40, 6}},
        {"one row down", {0, 1, 0, 0, 40, 6}},    {"one row up", {0, 0, 0, 1, 40, 6}},
        {"down and right", {3, 2, 0, 0, 40, 6}},  {"up and right", {5, 0, 0, 2, 40, 6}},
        {"in place", {2, 2, 2, 2, 30, 3}},        {"far right, chunk by chunk", {9, 0, 0, 0, 700, 2}},
    };
    for (const Shift& s : shifts) {
        for (std::int32_t depth : {32, 24}) {
            for (const RuleCall& call : {kEveryRule[0], kEveryRule[1], kEveryRule[3]}) {
                const std::string what = std::string(s.what) + ", " + std::to_string(depth) + "-bit";
                const std::int32_t width = s.r.width > 100 ? 720 : 48;
                void* picture = NewPicture(width, 8, depth, {}, 4);
                // A combine whose image is its destination (through another mask); the copy onto itself.
                void* mask = call.rule == Rule::Mask ? NewPicture(width, 8, 32, {}, 5) : nullptr;
                EXPECT_TRUE(RunAndCompare(call, picture, picture, mask, s.r, what)) << what;
            }
        }
    }
}

TEST_F(ComposerFrameTest, AMaskThatIsTheDestinationIsReadWholeFirst) {
    void* picture = NewPicture(50, 6, 32, {}, 6);
    void* image = NewPicture(50, 6, 24, {}, 7);
    EXPECT_TRUE(RunAndCompare({Rule::Mask, 0}, picture, image, picture, {2, 1, 0, 0, 45, 5}, "mask is destination"));
}

TEST_F(ComposerFrameTest, ACopyLargerThanTheCachesIsExactToo) {
    // From 8 MiB of destination pixels on, copies into 32-bit pictures bypass the caches.
    constexpr std::int32_t kWidth = 2050, kHeight = 1030;
    for (std::int32_t sourceDepth : {32, 24}) {
        void* destination = NewPicture(kWidth, kHeight, 32, {}, 1);
        void* source = NewPicture(kWidth, kHeight, sourceDepth, {}, 2);
        EXPECT_TRUE(RunAndCompare({Rule::Copy, 0}, destination, source, nullptr, {1, 0, 0, 1, kWidth, kHeight},
                                  std::to_string(sourceDepth) + "-bit source"));
    }
    void* picture = NewPicture(kWidth, kHeight, 32, {}, 3);
    EXPECT_TRUE(
        RunAndCompare({Rule::Copy, 0}, picture, picture, nullptr, {3, 0, 0, 0, kWidth, kHeight}, "onto itself"));
}

// --- Host services that fail --------------------------------------------------------------------------------

TEST_F(ComposerFrameTest, AFailingHostServiceGivesFalseOrTheRightPicturesAndLeavesNothingBehind) {
    // Each service fails on its nth call from the start of the composition. Whatever the plug-in makes of
    // it, the call must be clean (no reference or lock left, nothing leaked), and a false result must
    // leave the destination as it was; a true one must be right.
    // (A failing REALLockObject or REALUnlockObject is left out: neither tells the plug-in it failed.)
    const char* services[] = {"REALLockPictureDescription", "newPicture", "pluginPictureGraphicsGetter",
                              "REALLoadObjectMethod", "REALGetPropValueInt"};
    for (const char* service : services) {
        for (int nth = 1; nth <= 5; ++nth) {
            for (const RuleCall& call : kEveryRule) {
                const std::string what = std::string(service) + " failing on call " + std::to_string(nth);
                void* destination = NewPicture(9, 6, 24, {}, 1);
                void* image = NewPicture(8, 5, 8, {}, 2);  // converted: every service takes part
                void* mask = call.rule == Rule::Mask ? NewPicture(8, 5, 16, {}, 3) : nullptr;
                host.FailService(service, nth);
                RunAndCompare(call, destination, image, mask, {1, 1, 0, 0, 8, 5}, what);
                host.StopFailing(service);
            }
        }
    }
}

TEST_F(ComposerFrameTest, WithoutLockObjectNothingIsComposedAndNothingReleased) {
    // A host that releases references but cannot take them: no picture can be held by a lock, so every
    // call is false, the pictures as they were and each with its one reference (a lock that released
    // what it never took would free a redrawn source while it is read, or the caller's own picture).
    host.Withhold("REALLockObject");
    for (const std::int32_t sourceDepth : {32, 24, 16, 8}) {
        for (const RuleCall& call : kEveryRule) {
            const std::string what = std::to_string(sourceDepth) + "-bit source";
            void* destination = NewPicture(9, 6, 32, {}, 1);
            void* image = NewPicture(8, 5, sourceDepth, {}, 2);
            void* mask = call.rule == Rule::Mask ? NewPicture(8, 5, 16, {}, 3) : nullptr;
            EXPECT_FALSE(RunAndCompare(call, destination, image, mask, {1, 1, 0, 0, 8, 5}, what)) << what;
            for (void* picture : {destination, image, mask}) {
                if (picture != nullptr) EXPECT_EQ(host.RefCount(picture), 1) << what;
            }
        }
    }
}

}  // namespace
}  // namespace composertest
