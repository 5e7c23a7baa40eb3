// The operations of picture/ against the simulated host's pictures, each behind one call of
// PictureProbePlugin: what a lock shows of each depth and kind of picture, what the redrawn copy holds,
// and that every failure gives back whatever it took. The fixture fails a test whose call leaves a
// reference, a description lock, a new object or a changed canary behind.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/picture_probe.h"

namespace {

using qzrtest::LockMode;
using qzrtest::LockSeen;
using testhost::Arg;
using testhost::CallResult;
using testhost::PictureSpec;

// A 3 x 2 picture of six different colours; a 32-bit picture also gets fourth bytes, which the locks
// must hand over as they are.
std::vector<std::uint32_t> SixColors(std::int32_t depth) {
    std::vector<std::uint32_t> colors = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x0F1E2D};
    if (depth == 32) {
        for (std::size_t i = 0; i < colors.size(); ++i) colors[i] |= static_cast<std::uint32_t>(0x11 * (i + 1)) << 24;
    }
    return colors;
}

class LockedPictureTest : public qzrtest::PictureProbeFixture {};

struct LockCase {
    const char* name;
    PictureSpec spec;
    LockMode mode;
    bool locks;
    bool throughCopy;  // the record holds a redrawn 32-bit copy, not the picture
    friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
};

class LockCases : public LockedPictureTest, public ::testing::WithParamInterface<LockCase> {};

// Every depth and odd kind against every lock: which locks succeed, with what geometry, which pixels, and
// that the picture's references and description locks are back where they were.
TEST_P(LockCases, LockShowsThePicturesPixelsAndGivesEverythingBack) {
    const LockCase& c = GetParam();
    PictureSpec spec = c.spec;
    spec.width = 3;
    spec.height = 2;
    void* p = Picture(spec, SixColors(spec.depth));
    const std::vector<std::uint32_t> before = host.Pixels(p);

    const LockSeen seen = Lock(p, c.mode);

    ASSERT_EQ(seen.locked, c.locks);
    EXPECT_EQ(host.RefCount(p), 1);
    EXPECT_EQ(host.DescriptionLocks(p), 0);
    EXPECT_EQ(host.LiveObjectCount(), 1u) << host.DescribeLiveObjects();
    EXPECT_EQ(host.Pixels(p), before);
    if (!c.locks) return;
    EXPECT_TRUE(seen.clearAfterUnlock);
    EXPECT_EQ(seen.heldTheCopy, c.throughCopy);
    EXPECT_EQ(seen.width, 3);
    EXPECT_EQ(seen.height, 2);
    EXPECT_EQ(seen.bytesPerPixel, c.mode == LockMode::Strict24 ? 3 : 4);
    // A copy holds the colours as the picture's depth holds them (a fourth byte of 0 unless the picture
    // has 32 bits, as GDI draws).
    EXPECT_EQ(seen.pixels, before);
    EXPECT_EQ(seen.rowBytes, c.throughCopy ? 12 : host.GeometryOf(p).rowBytes);
}

PictureSpec Depth(std::int32_t depth) {
    PictureSpec spec;
    spec.depth = depth;
    return spec;
}
PictureSpec Kind(std::int32_t kind) {
    PictureSpec spec;
    spec.descriptionKind = kind;
    return spec;
}
PictureSpec NullHandle(std::int32_t depth) {
    PictureSpec spec;
    spec.depth = depth;
    spec.nullBitmapHandle = true;
    return spec;
}
PictureSpec NullBits(std::int32_t depth) {
    PictureSpec spec;
    spec.depth = depth;
    spec.nullBits = true;
    return spec;
}

#if !defined(_WIN32)
// Rows reported as `rowBytes` long, whatever they are.
PictureSpec ReportedRows(std::int32_t depth, std::int32_t rowBytes) {
    PictureSpec spec;
    spec.depth = depth;
    spec.reportedRowBytes = rowBytes;
    return spec;
}
#endif

#if defined(_WIN32)
PictureSpec Unreadable(std::int32_t depth) {
    PictureSpec spec;
    spec.depth = depth;
    spec.unreadableBitmap = true;
    return spec;
}
#endif

const LockCase kLockCases[] = {
    {"Strict32Of32", Depth(32), LockMode::Strict32, true, false},
    {"Strict24Of32", Depth(32), LockMode::Strict24, false, false},
    {"ConvertingOf32", Depth(32), LockMode::Converting32, true, false},
    {"Strict32Of24", Depth(24), LockMode::Strict32, false, false},
    {"Strict24Of24", Depth(24), LockMode::Strict24, true, false},
    {"ConvertingOf24", Depth(24), LockMode::Converting32, true, true},
    {"Strict32Of16", Depth(16), LockMode::Strict32, false, false},
    {"Strict24Of16", Depth(16), LockMode::Strict24, false, false},
    {"ConvertingOf16", Depth(16), LockMode::Converting32, true, true},
    {"Strict32Of8", Depth(8), LockMode::Strict32, false, false},
    {"ConvertingOf8", Depth(8), LockMode::Converting32, true, true},
    {"Strict32OfKind5", Kind(5), LockMode::Strict32, false, false},
    {"ConvertingOfKind5", Kind(5), LockMode::Converting32, true, true},
    {"Strict32OfNullHandle", NullHandle(32), LockMode::Strict32, false, false},
    {"Strict24OfNullHandle", NullHandle(24), LockMode::Strict24, false, false},
    {"ConvertingOfNullHandle", NullHandle(32), LockMode::Converting32, true, true},
    {"Strict32OfNullBits", NullBits(32), LockMode::Strict32, false, false},
    {"Strict24OfNullBits", NullBits(24), LockMode::Strict24, false, false},
    {"ConvertingOfNullBits", NullBits(32), LockMode::Converting32, true, true},
#if !defined(_WIN32)
    // Rows reported shorter than their 3 pixels: kernels stepping by them would run past each row.
    {"Strict32OfShortRows", ReportedRows(32, 11), LockMode::Strict32, false, false},
    {"Strict24OfShortRows", ReportedRows(24, 8), LockMode::Strict24, false, false},
    {"Strict32OfNegativeRows", ReportedRows(32, -12), LockMode::Strict32, false, false},
    {"ConvertingOfShortRows", ReportedRows(32, 11), LockMode::Converting32, true, true},
#endif
#if defined(_WIN32)
    {"Strict32OfUnreadableBitmap", Unreadable(32), LockMode::Strict32, false, false},
    {"ConvertingOfUnreadableBitmap", Unreadable(32), LockMode::Converting32, true, true},
#endif
};

INSTANTIATE_TEST_SUITE_P(DepthsAndKinds, LockCases, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<LockCase>& param) { return std::string(param.param.name); });

TEST_F(LockedPictureTest, NilIsLockedByNoLock) {
    for (const LockMode mode : {LockMode::Strict32, LockMode::Strict24, LockMode::Converting32}) {
        void* block = Block(64);
        const CallResult r = host.Call(kLock, {nullptr, static_cast<std::int32_t>(mode), Arg::Object(block), 64});
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_FALSE(r.boolean);
        host.Release(block);
    }
    EXPECT_EQ(host.ServiceCalls("REALLockPictureDescription"), 0);
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0);
}

// Writing through a converted copy never reaches the picture; writing through a strict lock does.
TEST_F(LockedPictureTest, WritesThroughTheCopyLeaveA24BitPictureUnchanged) {
    PictureSpec spec = Depth(24);
    spec.width = 3;
    spec.height = 2;
    void* p = Picture(spec, SixColors(24));
    const std::vector<std::uint32_t> before = host.Pixels(p);

    CallResult r =
        host.Call(kFill, {Arg::Object(p), static_cast<std::int32_t>(LockMode::Converting32), Arg::Color(0x123456)});
    EXPECT_TRUE(r.clean) << r.report;
    EXPECT_TRUE(r.boolean);
    EXPECT_EQ(host.Pixels(p), before);

    r = host.Call(kFill, {Arg::Object(p), static_cast<std::int32_t>(LockMode::Strict24), Arg::Color(0x123456)});
    EXPECT_TRUE(r.clean) << r.report;
    EXPECT_EQ(host.Pixels(p), std::vector<std::uint32_t>(6, 0x123456));
}

struct PaddingCase {
    const char* name;
    std::int32_t width;
    std::int32_t depth;
    std::int32_t extraRowPadding;  // natively only; Windows pads as GDI does
    LockMode mode;
    friend void PrintTo(const PaddingCase& c, std::ostream* os) { *os << c.name; }
};

class PaddedRows : public LockedPictureTest, public ::testing::WithParamInterface<PaddingCase> {};

// Rows are found by rowBytes and the bytes after each row's last pixel stay as the host left them (the
// fixture checks their canaries after the call).
TEST_P(PaddedRows, AreFoundByRowBytesAndTheirPaddingIsLeftAlone) {
    const PaddingCase& c = GetParam();
    PictureSpec spec = Depth(c.depth);
    spec.width = c.width;
    spec.height = 3;
    spec.extraRowPadding = c.extraRowPadding;
    std::vector<std::uint32_t> colors;
    for (std::int32_t i = 0; i < c.width * 3; ++i) colors.push_back(0x010203u * static_cast<std::uint32_t>(i + 1));
    void* p = Picture(spec, colors);
    const testhost::PictureGeometry geometry = host.GeometryOf(p);
    ASSERT_GT(geometry.rowBytes, c.width * c.depth / 8) << "the picture must have padded rows";

    const LockSeen seen = Lock(p, c.mode);
    ASSERT_TRUE(seen.locked);
    EXPECT_EQ(seen.rowBytes, geometry.rowBytes);
    EXPECT_EQ(seen.pixels, host.Pixels(p));

    const CallResult r = host.Call(kFill, {Arg::Object(p), static_cast<std::int32_t>(c.mode), Arg::Color(0xABCDEF)});
    EXPECT_TRUE(r.clean) << r.report;
    EXPECT_EQ(Colors(p), std::vector<std::uint32_t>(colors.size(), 0xABCDEF));
}

const PaddingCase kPaddingCases[] = {
    {"ThreePixelsOf24Bits", 3, 24, 0, LockMode::Strict24},
    {"OnePixelOf24Bits", 1, 24, 0, LockMode::Strict24},
#if !defined(_WIN32)
    {"WiderThanGdi32Bits", 5, 32, 12, LockMode::Strict32},
    {"WiderThanGdi24Bits", 2, 24, 7, LockMode::Strict24},
#endif
};

INSTANTIATE_TEST_SUITE_P(Padding, PaddedRows, ::testing::ValuesIn(kPaddingCases),
                         [](const ::testing::TestParamInfo<PaddingCase>& param) {
                             return std::string(param.param.name);
                         });

// --- What the conversion needs of the host ------------------------------------------------------------

struct HostFailure {
    const char* name;
    const char* service;
    int nth;        // 0: every call fails
    bool withhold;  // the host lacks the service instead
    friend void PrintTo(const HostFailure& c, std::ostream* os) { *os << c.name; }
};

class ConversionFailures : public LockedPictureTest, public ::testing::WithParamInterface<HostFailure> {};

// A 24-bit picture can only be read through a copy; each step of making it can fail, and then the
// lock fails with nothing left behind: no copy, no graphics object, no reference or lock.
TEST_P(ConversionFailures, FailTheLockAndLeaveNothingBehind) {
    const HostFailure& c = GetParam();
    PictureSpec spec = Depth(24);
    spec.width = 4;
    spec.height = 2;
    void* p = Picture(spec);
    if (c.withhold) {
        host.Withhold(c.service);
    } else {
        host.FailService(c.service, c.nth);
    }
    const LockSeen seen = Lock(p, LockMode::Converting32);
    EXPECT_FALSE(seen.locked);
    EXPECT_EQ(host.RefCount(p), 1);
    EXPECT_EQ(host.DescriptionLocks(p), 0);
    EXPECT_EQ(host.LiveObjectCount(), 1u) << host.DescribeLiveObjects();
}

INSTANTIATE_TEST_SUITE_P(
    HostServices, ConversionFailures,
    ::testing::Values(HostFailure{"NoNewPicture", "newPicture", 1, false},
                      HostFailure{"WithoutNewPicture", "newPicture", 0, true},
                      HostFailure{"NoGraphicsObject", "pluginPictureGraphicsGetter", 1, false},
                      HostFailure{"WithoutGraphicsGetter", "pluginPictureGraphicsGetter", 0, true},
                      HostFailure{"NoDrawPictureMethod", "REALLoadObjectMethod", 1, false},
                      HostFailure{"WithoutLoadObjectMethod", "REALLoadObjectMethod", 0, true},
                      HostFailure{"WidthUnreadable", "REALGetPropValueInt", 1, false},
                      HostFailure{"HeightUnreadable", "REALGetPropValueInt", 2, false},
                      HostFailure{"WithoutPropValues", "REALGetPropValueInt", 0, true},
                      // The first lock is of the picture (refused: 24 bits), the second of the copy.
                      HostFailure{"CopyNotLockable", "REALLockPictureDescription", 2, false}),
    [](const ::testing::TestParamInfo<HostFailure>& param) { return std::string(param.param.name); });

// A host that releases references but cannot take them: a lock would release, at UnlockPicture, a
// reference it never took (the caller's, or a redrawn copy's only one while it is read), so every lock
// fails, of the picture and of its copy alike, and leaves the picture as it was.
TEST_F(LockedPictureTest, WithoutLockObjectNoLockHoldsAPicture) {
    host.Withhold("REALLockObject");
    for (const std::int32_t depth : {32, 24, 16, 8}) {
        PictureSpec spec = Depth(depth);
        spec.width = 3;
        spec.height = 2;
        void* p = Picture(spec, SixColors(depth));
        for (const LockMode mode : {LockMode::Strict32, LockMode::Strict24, LockMode::Converting32}) {
            SCOPED_TRACE(::testing::Message() << "depth " << depth << ", mode " << static_cast<int>(mode));
            EXPECT_FALSE(Lock(p, mode).locked);
            EXPECT_EQ(host.RefCount(p), 1);
            EXPECT_EQ(host.DescriptionLocks(p), 0);
            EXPECT_EQ(host.LiveObjectCount(), 1u) << host.DescribeLiveObjects();
        }
        host.Release(p);
    }
}

struct SizeCase {
    const char* name;
    bool widthReadable;
    bool heightReadable;
    std::optional<std::int32_t> reportedWidth;
    std::optional<std::int32_t> reportedHeight;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class UnusableSizes : public LockedPictureTest, public ::testing::WithParamInterface<SizeCase> {};

// The copy takes the picture's size from its Width and Height: when they cannot be read or are not
// positive there is no copy, and a picture that is not 32 bits cannot be read at all.
TEST_P(UnusableSizes, LeaveAPictureOfAnotherKindUnreadable) {
    const SizeCase& c = GetParam();
    PictureSpec spec = Kind(5);
    spec.width = 4;
    spec.height = 3;
    spec.widthReadable = c.widthReadable;
    spec.heightReadable = c.heightReadable;
    spec.reportedWidth = c.reportedWidth;
    spec.reportedHeight = c.reportedHeight;
    void* p = Picture(spec);
    EXPECT_FALSE(Lock(p, LockMode::Converting32).locked);
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0);
    const CallResult r = host.Call(kConvert, {Arg::Object(p)});
    EXPECT_TRUE(r.clean) << r.report;
    EXPECT_EQ(r.object, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UnusableSizes,
                         ::testing::Values(SizeCase{"WidthUnreadable", false, true, {}, {}},
                                           SizeCase{"HeightUnreadable", true, false, {}, {}},
                                           SizeCase{"WidthZero", true, true, 0, {}},
                                           SizeCase{"HeightNegative", true, true, {}, -3}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

// A 32-bit picture held as a GDI bitmap is locked strictly: its size properties are never needed.
TEST_F(LockedPictureTest, AStrictlyLockablePictureNeedsNoReadableSize) {
    PictureSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.widthReadable = false;
    spec.heightReadable = false;
    void* p = Picture(spec);
    const LockSeen seen = Lock(p, LockMode::Converting32);
    EXPECT_TRUE(seen.locked);
    EXPECT_FALSE(seen.heldTheCopy);
    EXPECT_EQ(host.ServiceCalls("REALGetPropValueInt"), 0);
}

// A host whose new pictures are not 32-bit cannot give a 32-bit copy: the copy cannot be locked and is
// freed at once, and the lock fails.
TEST_F(LockedPictureTest, ACopyThatIsNot32BitIsFreedAndTheLockFails) {
    PictureSpec spec = Depth(16);
    spec.width = 2;
    void* p = Picture(spec);
    host.SetNewPictureForm({}, 24);
    EXPECT_FALSE(Lock(p, LockMode::Converting32).locked);
    EXPECT_EQ(host.ServiceCalls("newPicture"), 1);
    EXPECT_EQ(host.LiveObjectCount(), 1u) << host.DescribeLiveObjects();
}

// --- ConvertPictureTo32, RedrawPictureTo32, the size properties -----------------------------------------

TEST_F(LockedPictureTest, ConvertGivesANew32BitPictureWithThePicturesColours) {
    for (const std::int32_t depth : {32, 24, 16, 8}) {
        SCOPED_TRACE(depth);
        PictureSpec spec = Depth(depth);
        spec.width = 3;
        spec.height = 2;
        void* p = Picture(spec, SixColors(depth));
        const CallResult r = host.Call(kConvert, {Arg::Object(p)});
        EXPECT_TRUE(r.clean) << r.report;
        ASSERT_NE(r.object, nullptr);
        const testhost::PictureGeometry copy = host.GeometryOf(r.object);
        EXPECT_EQ(copy.depth, 32);
        EXPECT_EQ(copy.width, 3);
        EXPECT_EQ(copy.height, 2);
        EXPECT_EQ(host.Pixels(r.object), host.Pixels(p)) << "every channel drawn, a 32-bit picture's fourth byte too";
        EXPECT_EQ(host.RefCount(r.object), 1);
        host.Release(r.object);
        host.Release(p);
    }
    const CallResult nil = host.Call(kConvert, {nullptr});
    EXPECT_TRUE(nil.clean) << nil.report;
    EXPECT_EQ(nil.object, nullptr);
}

TEST_F(LockedPictureTest, ConvertIsAlsoAMethodOfPicture) {
    PictureSpec spec = Depth(16);
    spec.width = 2;
    void* p = Picture(spec, {0xF80000, 0x0000F8});
    const CallResult r = host.CallMethod("Picture", Arg::Object(p), "PictureProbeConvertQZR() as picture");
    EXPECT_TRUE(r.clean) << r.report;
    ASSERT_NE(r.object, nullptr);
    EXPECT_EQ(host.Pixels(r.object), Colors(p));
}

// The redraw draws the picture's top-left w x h pixels at the copy's origin, unscaled.
TEST_F(LockedPictureTest, RedrawCopiesTheTopLeftRectangleOfTheGivenSize) {
    PictureSpec spec = Depth(24);
    spec.width = 3;
    spec.height = 2;
    void* p = Picture(spec, SixColors(24));
    CallResult r = host.Call(kRedraw, {Arg::Object(p), 2, 1});
    EXPECT_TRUE(r.clean) << r.report;
    ASSERT_NE(r.object, nullptr);
    EXPECT_EQ(host.Pixels(r.object), (std::vector<std::uint32_t>{0x102030, 0x405060}));

    struct Refused {
        void* picture;
        std::int32_t width;
        std::int32_t height;
    };
    for (const Refused& refused : {Refused{nullptr, 2, 2}, Refused{p, 0, 2}, Refused{p, 2, -1}}) {
        r = host.Call(kRedraw, {Arg::Object(refused.picture), refused.width, refused.height});
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(r.object, nullptr);
    }
    EXPECT_EQ(host.ServiceCalls("newPicture"), 1);
}

TEST_F(LockedPictureTest, SizePropertiesAreWhatTheHostReportsOrZero) {
    struct Case {
        PictureSpec spec;
        std::int32_t width;
        std::int32_t height;
    };
    PictureSpec plain;
    plain.width = 7;
    plain.height = 5;
    PictureSpec unreadable = plain;
    unreadable.widthReadable = false;
    unreadable.heightReadable = false;
    PictureSpec odd = plain;
    odd.reportedWidth = -4;
    odd.reportedHeight = 0;
    for (const Case& c : {Case{plain, 7, 5}, Case{unreadable, 0, 0}, Case{odd, -4, 0}}) {
        void* p = Picture(c.spec);
        EXPECT_EQ(host.Call(kWidth, {Arg::Object(p)}).integer, c.width);
        EXPECT_EQ(host.Call(kHeight, {Arg::Object(p)}).integer, c.height);
        host.Release(p);
    }
    EXPECT_EQ(host.Call(kWidth, {nullptr}).integer, 0);
    EXPECT_EQ(host.Call(kHeight, {nullptr}).integer, 0);
}

// --- CreateOutputPicture and FinishOutputPicture --------------------------------------------------------

TEST_F(LockedPictureTest, CreateGivesANewFilled32BitPictureWithOneReference) {
    const CallResult r = host.Call(kCreate, {3, 2, Arg::Color(0x336699)});
    EXPECT_TRUE(r.clean) << r.report;
    ASSERT_NE(r.object, nullptr) << "and FinishOutputPicture left the record holding nothing";
    const testhost::PictureGeometry geometry = host.GeometryOf(r.object);
    EXPECT_EQ(geometry.depth, 32);
    EXPECT_EQ(geometry.width, 3);
    EXPECT_EQ(geometry.height, 2);
    EXPECT_EQ(host.Pixels(r.object), std::vector<std::uint32_t>(6, 0x336699));
    EXPECT_EQ(host.RefCount(r.object), 1);
    EXPECT_EQ(host.DescriptionLocks(r.object), 0);
}

TEST_F(LockedPictureTest, CreateRefusesSizesBelowOneWithoutMakingAPicture) {
    struct Size {
        std::int32_t width;
        std::int32_t height;
    };
    for (const Size size : {Size{0, 3}, Size{3, 0}, Size{3, -1}, Size{-2, 4}, Size{INT32_MIN, INT32_MIN}}) {
        const CallResult r = host.Call(kCreate, {size.width, size.height, Arg::Color(0)});
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(r.object, nullptr);
    }
    EXPECT_EQ(host.ServiceCalls("newPicture"), 0);
}

struct CreateFailure {
    const char* name;
    const char* service;                               // made to fail on every call, or null
    PictureSpec form;                                  // what newPicture makes
    std::optional<std::int32_t> depth = std::nullopt;  // of what newPicture makes, whatever it is asked for
    friend void PrintTo(const CreateFailure& c, std::ostream* os) { *os << c.name; }
};

class CreateFailures : public LockedPictureTest, public ::testing::WithParamInterface<CreateFailure> {};

// A new picture that cannot be made, locked, or written as 32-bit pixels fails the creation, and what
// was made is freed at once.
TEST_P(CreateFailures, LeaveNothingAllocatedOrLocked) {
    const CreateFailure& c = GetParam();
    if (c.service != nullptr) host.FailService(c.service);
    host.SetNewPictureForm(c.form, c.depth);
    const CallResult r = host.Call(kCreate, {4, 4, Arg::Color(0xFFFFFF)});
    EXPECT_TRUE(r.clean) << r.report;
    EXPECT_EQ(r.object, nullptr);
    EXPECT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();
}

INSTANTIATE_TEST_SUITE_P(Failures, CreateFailures,
                         ::testing::Values(CreateFailure{"NoNewPicture", "newPicture", {}},
                                           CreateFailure{"NoDescription", "REALLockPictureDescription", {}},
                                           CreateFailure{"AnotherKind", nullptr, Kind(5)},
                                           CreateFailure{"NullHandle", nullptr, NullHandle(32)},
                                           CreateFailure{"NullBits", nullptr, NullBits(32)},
                                           CreateFailure{"Made24Bit", nullptr, {}, 24}),
                         [](const ::testing::TestParamInfo<CreateFailure>& param) {
                             return std::string(param.param.name);
                         });

// --- DrawPictureInto ------------------------------------------------------------------------------------

TEST_F(LockedPictureTest, DrawPictureDrawsTheSourceRectangleIntoTheTarget) {
    PictureSpec spec = Depth(24);
    spec.width = 3;
    spec.height = 2;
    void* source = Picture(spec, SixColors(24));
    PictureSpec targetSpec;
    targetSpec.width = 4;
    targetSpec.height = 4;
    void* target = Picture(targetSpec);

    // Row 1, columns 1 and 2 of the source, at (2, 0) of the target.
    CallResult r = host.Call(kDraw, {Arg::Object(target), Arg::Object(source), 2, 0, 2, 1, 1, 1, 2, 1});
    EXPECT_TRUE(r.clean) << r.report;
    std::vector<std::uint32_t> expected(16, 0xFFFFFF);
    expected[2] = 0xD0E0F0;
    expected[3] = 0x0F1E2D;
    EXPECT_EQ(host.Pixels(target), expected);

    // Doubled: the source's first pixel covers a 2 x 2 square.
    r = host.Call(kDraw, {Arg::Object(target), Arg::Object(source), 0, 2, 2, 2, 0, 0, 1, 1});
    EXPECT_TRUE(r.clean) << r.report;
    for (const int at : {8, 9, 12, 13}) expected[at] = 0x102030;
    EXPECT_EQ(host.Pixels(target), expected);

    // Without the method there is no drawing, and nothing is left behind.
    host.FailService("REALLoadObjectMethod");
    r = host.Call(kDraw, {Arg::Object(target), Arg::Object(source), 0, 0, 3, 2, 0, 0, 3, 2});
    EXPECT_TRUE(r.clean) << r.report;
    EXPECT_EQ(host.Pixels(target), expected);
    host.StopFailing("REALLoadObjectMethod");
    r = host.Call(kDraw, {Arg::Object(target), nullptr, 0, 0, 3, 2, 0, 0, 3, 2});
    EXPECT_TRUE(r.clean) << r.report;
    EXPECT_EQ(host.Pixels(target), expected);
}

// The method is looked up again for every drawing: a host may answer differently each time.
TEST_F(LockedPictureTest, DrawPictureLooksTheMethodUpEveryTime) {
    PictureSpec spec = Depth(24);
    void* p = Picture(spec);
    Lock(p, LockMode::Converting32);
    Lock(p, LockMode::Converting32);
    EXPECT_EQ(host.ServiceCalls("REALLoadObjectMethod"), 2);
    EXPECT_EQ(host.ServiceCalls("pluginPictureGraphicsGetter"), 2);
}

}  // namespace
