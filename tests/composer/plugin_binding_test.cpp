// ComposerPlugin through the simulated host: what it registers and to which function, a Picture method
// against its global twin with the receiver as DestImage, and which composition a combine call runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/composer/composer_fixture.h"

namespace testhost {
// For the reports: which event, on which object.
inline void PrintTo(const LockEvent& event, std::ostream* out) {
    // Indexed by the numeric value of the kind, so the names must keep the order of the
    // enumerators, and a kind above 3 would read past the array.
    static constexpr const char* kNames[] = {"lock", "unlock", "take", "release"};
    *out << kNames[static_cast<int>(event.kind)] << " " << event.object;
}
}  // namespace testhost

namespace composertest {
namespace {

using testhost::Arg;

// Compares the host's record of the registration with the fixture's two lists of declarations,
// text and order alike. Reordering the plug-in's methods therefore fails here even if each of them
// still works.
TEST_F(ComposerTest, RegistersSixGlobalMethodsThenSixPictureMethodsWithSharedFunctions) {
    const auto& global = kGlobalMethods;
    const auto& picture = kPictureMethods;
    // The size checks are ASSERTs because the code below indexes both lists and the single class
    // extension; with an entry missing it would read past their ends.
    ASSERT_EQ(host.Methods().size(), global.size());
    ASSERT_EQ(host.ClassExtensions().size(), 1u);
    const testhost::RegisteredClass& extension = host.ClassExtensions()[0];
    EXPECT_EQ(extension.className, "Picture");
    ASSERT_EQ(extension.methods.size(), picture.size());
    // The global methods come first, the class extension last.
    ASSERT_EQ(host.RegistrationLog().back().kind, testhost::RegistrationKind::ClassExtension);
    // Twins are paired by index alone, so entry i of the global list and entry i of the Picture
    // list must stay the same operation.
    for (std::size_t i = 0; i < global.size(); ++i) {
        const testhost::RegisteredMethod& g = host.Methods()[i];
        const testhost::RegisteredMethod& p = extension.methods[i];
        EXPECT_EQ(g.declaration, global[i]);
        EXPECT_EQ(p.declaration, picture[i]);
        EXPECT_EQ(g.function, p.function) << "a Picture method shares its global twin's function: " << p.declaration;
        EXPECT_EQ(g.secondEntry, nullptr);
        EXPECT_EQ(g.flags, 0u);
        EXPECT_EQ(p.flags, 0u);
    }
    // Integer and color forms of one shape share their function.
    EXPECT_EQ(host.Methods()[0].function, host.Methods()[3].function);
    EXPECT_EQ(host.Methods()[1].function, host.Methods()[4].function);
}

// A global call and the Picture method with the same arguments after DestImage.
struct TwinCase {
    const char* what;
    const char* global;
    const char* method;
    bool withMask;
    std::vector<Arg> tail;  // after the rectangle
};

// Runs each operation twice on equal destinations, once through the global method and once through
// the Picture method, and compares the pixels. No model is used, so this shows that the two agree,
// not that the colours are right.
TEST_F(ComposerTest, APictureMethodIsItsGlobalTwinWithTheReceiverAsDestImage) {
    const std::vector<TwinCase> cases = {
        {"mask combine, integer colours", kCombine12, kMethodCombine11, true, {true, 0x102030, 0x405060}},
        {"fore colour", kCombine11, kMethodCombine10, false, {false, 0x00FF00}},
        {"plain copy by the short form", kCombine10, kMethodCombine9, false, {true}},
        {"mask colour, color arguments",
         kCombine12Color,
         kMethodCombine11Color,
         false,
         {true, Arg::Color(0x0000FF), Arg::Color(0x80C040)}},
        {"fore colour, color argument", kCombine11Color, kMethodCombine10Color, false, {true, Arg::Color(0)}},
        {"fast copy", kCopy, kMethodCopy, false, {}},
    };
    for (const TwinCase& c : cases) {
        void* image = NewPicture(9, 7, 24, {}, 2);
        void* mask = NewPicture(9, 7, 32, {}, 3);
        // Both destinations are made with the same arguments so that they start out with the same
        // pixels; otherwise the comparison after the calls would say nothing.
        void* viaGlobal = NewPicture(10, 8, 32, {}, 4);
        void* viaMethod = NewPicture(10, 8, 32, {}, 4);
        const Image before = Snapshot(viaGlobal);
        std::vector<Arg> args = {Arg::Object(image)};
        // The fast copy has no mask parameter, while the combines take one in every form, so a
        // case without a mask must still pass null to keep the later arguments in place.
        if (c.global != kCopy) args.push_back(c.withMask ? Arg::Object(mask) : Arg(nullptr));
        // The rectangle fits both pictures without clipping: source columns 1 to 7 and rows 0 to 5
        // of 9 x 7 land on columns 2 to 8 and rows 1 to 6 of 10 x 8.
        for (std::int32_t v : {2, 1, 1, 0, 7, 6}) args.push_back(v);  // DestX, DestY, SourceX, SourceY, Width, Height
        args.insert(args.end(), c.tail.begin(), c.tail.end());
        // args holds what follows DestImage. The global call gets the destination put in front of
        // it, the method call gets it as the receiver.
        std::vector<Arg> globalArgs = {Arg::Object(viaGlobal)};
        globalArgs.insert(globalArgs.end(), args.begin(), args.end());

        ASSERT_TRUE(Checked(host.Call(c.global, globalArgs))) << c.what;
        ASSERT_TRUE(Checked(host.CallMethod("Picture", Arg::Object(viaMethod), c.method, args))) << c.what;
        EXPECT_EQ(host.Pixels(viaMethod), host.Pixels(viaGlobal)) << c.what;
        // Two calls that both did nothing would also leave equal pictures, so the destination must
        // differ from its state before the call.
        EXPECT_NE(host.Pixels(viaGlobal), before.colours) << c.what << ": the call changed nothing";
    }
}

// --- The order of giving back ------------------------------------------------------------------------------

using LockEvent = testhost::LockEvent;

// What a call must give back once it has locked its last picture: for each picture still locked, the
// last locked first, its description lock and then the reference that the lock holds (the one that frees
// a redrawn copy). References taken after the last lock belong to it and are left out.
std::vector<LockEvent> ExpectedRelease(const std::vector<LockEvent>& events, std::size_t lastLock) {
    std::vector<const void*> held;
    for (std::size_t i = 0; i <= lastLock; ++i) {
        if (events[i].kind == LockEvent::Kind::DescriptionLocked) held.push_back(events[i].object);
        if (events[i].kind == LockEvent::Kind::DescriptionUnlocked) {
            // A picture can be locked more than once, so the search runs from the back and drops
            // only its latest lock. std::next(at).base() is the forward iterator to the element
            // that `at` refers to: with A, B, A held, unlocking A removes the last entry and
            // leaves A, B.
            const auto at = std::find(held.rbegin(), held.rend(), events[i].object);
            if (at != held.rend()) held.erase(std::next(at).base());
        }
    }
    std::vector<LockEvent> expected;
    // With the destination locked first and the image second, this gives: unlock image, release
    // image, unlock destination, release destination.
    for (auto picture = held.rbegin(); picture != held.rend(); ++picture) {
        expected.push_back({LockEvent::Kind::DescriptionUnlocked, *picture});
        expected.push_back({LockEvent::Kind::ReferenceReleased, *picture});
    }
    return expected;
}

// The copy and the three combines give back everything in reverse order of locking, with the image and
// the mask read directly (32 and 24 bits) and through redrawn copies (16 and 8 bits).
TEST_F(ComposerTest, EverythingLockedIsGivenBackInReverseOrder) {
    struct OrderCase {
        const char* what;
        const char* declaration;
        bool withMask;
        std::vector<Arg> tail;  // after the rectangle
    };
    const OrderCase cases[] = {
        {"fast copy", kCopy, false, {}},
        {"mask combine", kCombine12, true, {true, 0x102030, 0x405060}},
        {"fore colour", kCombine11, false, {false, 0x00FF00}},
        {"mask colour", kCombine12, false, {true, 0x0000FF, 0x80C040}},
    };
    for (const OrderCase& c : cases) {
        for (const std::int32_t sourceDepth : {32, 24, 16, 8}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", image and mask of " << sourceDepth << " bits");
            void* destination = NewPicture(6, 5, 32, {}, 1);
            void* image = NewPicture(6, 5, sourceDepth, {}, 2);
            // The 16-bit round takes an 8-bit mask, so that one call has to convert two different
            // depths; in the other rounds image and mask share their depth.
            void* mask = NewPicture(6, 5, sourceDepth == 16 ? 8 : sourceDepth, {}, 3);
            std::vector<Arg> args = {Arg::Object(destination), Arg::Object(image)};
            if (c.declaration != kCopy) args.push_back(c.withMask ? Arg::Object(mask) : Arg(nullptr));
            for (std::int32_t v : {0, 0, 0, 0, 6, 5}) args.push_back(v);
            args.insert(args.end(), c.tail.begin(), c.tail.end());
            const testhost::CallResult result = host.Call(c.declaration, args);
            ASSERT_TRUE(Checked(result));
            // A refused call could stop before it has locked every picture, so the order is judged
            // only for a composition that was carried out.
            ASSERT_TRUE(result.boolean);
            const std::vector<LockEvent>& events = result.lockEvents;
            // The size of the list stands for "no lock found"; the ASSERT_LT below stops the test
            // before that value is used as an index.
            std::size_t lastLock = events.size();
            for (std::size_t i = 0; i < events.size(); ++i) {
                if (events[i].kind == LockEvent::Kind::DescriptionLocked) lastLock = i;
            }
            ASSERT_LT(lastLock, events.size()) << "no picture was locked";
            std::vector<LockEvent> released;
            for (std::size_t i = lastLock + 1; i < events.size(); ++i) {
                if (events[i].kind != LockEvent::Kind::ReferenceTaken) released.push_back(events[i]);
            }
            const std::vector<LockEvent> expected = ExpectedRelease(events, lastLock);
            // The expected order is derived from the recorded events, so a picture unlocked too
            // early would vanish from both lists and they would still match. The count catches
            // that: two events for each picture, 3 x 2 = 6 with a mask and 2 x 2 = 4 without.
            EXPECT_EQ(expected.size(), c.withMask ? 6u : 4u) << "the pictures still locked at the last lock";
            EXPECT_EQ(released, expected);
        }
    }
}

// --- The choice of composition ----------------------------------------------------------------------------

constexpr std::int32_t kNone = -1;

struct ChoiceCase {
    const char* what;
    const char* declaration;
    bool withMask;
    // An Arg and not a bool, so that a case can pass a whole word. The two word cases expect only
    // the low byte to count: 0x100 is false, 0x101 is true.
    Arg useColours;
    // A negative number means no colour in the integer forms, while 0 is black and a real colour.
    std::int32_t foreColour;  // passed only by the forms that declare it
    std::int32_t maskColour;
    Rule rule;              // what the call must do
    // For a mask colour this is 0 when UseColours is false, whatever colour was passed. Bits 24 to
    // 31 are left out: 0x7F408020 is expected to act as 0x408020.
    std::uint32_t weights;  // the colour the rule uses
};

// Each case names the rule that its arguments should select, and the model composes by that rule.
// A wrong choice in the plug-in shows up as different pixels, since the calls do not report which
// composition ran.
TEST_F(ComposerTest, ACombineCallRunsTheCompositionItsArgumentsChoose) {
    const std::vector<ChoiceCase> cases = {
        {"10 arguments: a copy, UseColours true", kCombine10, false, true, kNone, kNone, Rule::Copy, 0},
        {"10 arguments: a copy, UseColours false", kCombine10, false, false, kNone, kNone, Rule::Copy, 0},
        {"11 arguments, negative fore colour: a copy", kCombine11, false, true, -5, kNone, Rule::Copy, 0},
        {"11 arguments, black is a colour", kCombine11, false, true, 0, kNone, Rule::ForeColour, 0},
        {"11 arguments, fore colour whatever UseColours says", kCombine11, false, false, 0x3060C0, kNone,
         Rule::ForeColour, 0x3060C0},
        {"11 color arguments, black is a colour", kCombine11Color, false, false, 0, kNone, Rule::ForeColour, 0},
        {"12 arguments, no colours: a copy", kCombine12, false, true, kNone, -9, Rule::Copy, 0},
        {"12 arguments, fore colour only", kCombine12, false, true, 0xFF0000, kNone, Rule::ForeColour, 0xFF0000},
        {"12 arguments, the mask colour wins over the fore colour", kCombine12, false, true, 0xFF0000, 0x808080,
         Rule::MaskColour, 0x808080},
        {"12 arguments, mask colour with UseColours false: weights 0", kCombine12, false, false, 0xFF0000, 0x808080,
         Rule::MaskColour, 0},
        {"a Boolean of 0x100 is false", kCombine12, false, Arg::Word(0x100), kNone, 0x808080, Rule::MaskColour, 0},
        {"a Boolean of 0x101 is true", kCombine12, false, Arg::Word(0x101), kNone, 0x408020, Rule::MaskColour,
         0x408020},
        {"12 color arguments, black mask colour", kCombine12Color, false, true, kNone, 0, Rule::MaskColour, 0},
        {"bits 24 to 31 of a colour are ignored", kCombine12, false, true, kNone, 0x7F408020, Rule::MaskColour,
         0x408020},
        {"a mask picture: the colours play no part", kCombine12, true, true, 0x00FF00, 0x808080, Rule::Mask, 0},
        {"a mask picture through the 10-argument form", kCombine10, true, false, kNone, kNone, Rule::Mask, 0},
        {"a mask picture through the 11-argument form", kCombine11Color, true, true, 0x123456, kNone, Rule::Mask, 0},
    };
    // Lies inside both pictures and leaves a border of the destination free, so the comparison of
    // the whole picture also catches writes outside the rectangle.
    const Rectangle r{1, 2, 0, 1, 6, 4};
    for (const ChoiceCase& c : cases) {
        void* destination = NewPicture(8, 7, 32, {}, 11);
        void* image = NewPicture(7, 6, 32, {}, 12);
        void* mask = NewPicture(7, 6, 24, {}, 13);
        // Taken before the call, because the model needs the destination's old colours and the
        // call overwrites them.
        const Image before = Snapshot(destination), imageColours = Snapshot(image), maskColours = Snapshot(mask);
        std::vector<Arg> args = {Arg::Object(destination),
                                 Arg::Object(image),
                                 c.withMask ? Arg::Object(mask) : Arg(nullptr),
                                 r.destX,
                                 r.destY,
                                 r.sourceX,
                                 r.sourceY,
                                 r.width,
                                 r.height,
                                 c.useColours};
        const std::string declaration = c.declaration;
        const bool colourForm = declaration.find("As color") != std::string::npos;
        const auto colourArg = [&](std::int32_t v) {
            // In a color form kNone is passed as 0xFFFFFFFF and not as a negative number. The one
            // such case also has a mask colour, which is expected to win.
            return colourForm ? Arg::Color(static_cast<std::uint32_t>(v)) : Arg(v);
        };
        // The declaration's text decides which colours are passed, fore colour before mask colour
        // as in the parameter list, so the shorter forms get no surplus arguments.
        if (declaration.find("ForeColour") != std::string::npos) args.push_back(colourArg(c.foreColour));
        if (declaration.find("MaskColour") != std::string::npos) args.push_back(colourArg(c.maskColour));

        ASSERT_TRUE(Checked(host.Call(c.declaration, args))) << c.what;
        const Image expected =
            Expected(c.rule, before, imageColours, c.withMask ? &maskColours : nullptr, r, c.weights);
        EXPECT_EQ(host.Pixels(destination), expected.colours) << c.what;
    }
}

// Sends one rectangle through the fast copy and through the 10-argument combine with a null mask,
// which must leave the same pixels in equal destinations.
TEST_F(ComposerTest, ACopyThroughTheCombineEqualsTheFastCopy) {
    void* source = NewPicture(20, 10, 24, {}, 5);
    void* byCopy = NewPicture(16, 12, 32, {}, 6);
    void* byCombine = NewPicture(16, 12, 32, {}, 6);
    // Needs clipping on every side: source columns 3 to 18 land on 0 to 15, and source rows 0 to 7
    // on 4 to 11, so both entry points must clip alike.
    const Rectangle r{-2, 3, 1, -1, 30, 30};
    ASSERT_TRUE(Copy(byCopy, source, r));
    ASSERT_TRUE(Checked(host.Call(kCombine10, {Arg::Object(byCombine), Arg::Object(source), nullptr, r.destX, r.destY,
                                               r.sourceX, r.sourceY, r.width, r.height, false})));
    EXPECT_EQ(host.Pixels(byCombine), host.Pixels(byCopy));
}

}  // namespace
}  // namespace composertest
