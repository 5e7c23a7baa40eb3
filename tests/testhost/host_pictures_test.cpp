// The simulated host's pictures, graphics objects, memory blocks and integer arrays, reached through the
// resolver as a plug-in reaches them, and the controls a test has over every service. These are the
// host's promises that the picture tests rely on: pixels as each depth holds them, GDI's row padding,
// counted description locks and references, canaries that tell a stray write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testhost/sim_host.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using testhost::PictureSpec;
using testhost::SimHost;

// The caller vouches that Signature belongs to name: the cast accepts any pairing, and a wrong one
// would only show as a broken call at run time.
template <typename Signature>
Signature* Service(const char* name) {
    // The resolver is static and answers for whichever SimHost is current, so a host has to exist
    // before this is called. An unknown or withheld name gives null.
    return reinterpret_cast<Signature*>(SimHost::Resolver()(name));
}

// Resolves all its services when it is constructed, like a plug-in that looks them up once at
// loading. Declare it after the SimHost in a test. The addresses are not looked up again, which
// the test of withheld services depends on.
struct PictureServices {
    hostabi::service::newPicture* newPicture = Service<hostabi::service::newPicture>("newPicture");
    hostabi::service::REALLockPictureDescription* lockDescription =
        Service<hostabi::service::REALLockPictureDescription>("REALLockPictureDescription");
    hostabi::service::unlockPictureDescription* unlockDescription =
        Service<hostabi::service::unlockPictureDescription>("unlockPictureDescription");
    hostabi::service::pluginPictureGraphicsGetter* graphicsOf =
        Service<hostabi::service::pluginPictureGraphicsGetter>("pluginPictureGraphicsGetter");
    hostabi::service::REALLoadObjectMethod* loadMethod =
        Service<hostabi::service::REALLoadObjectMethod>("REALLoadObjectMethod");
    hostabi::service::REALGetPropValueInt* property =
        Service<hostabi::service::REALGetPropValueInt>("REALGetPropValueInt");
    hostabi::service::REALUnlockObject* unlockObject = Service<hostabi::service::REALUnlockObject>("REALUnlockObject");
    hostabi::service::memoryBlockGetPtr* blockBytes = Service<hostabi::service::memoryBlockGetPtr>("memoryBlockGetPtr");
    hostabi::service::RuntimeUBound* upperBound = Service<hostabi::service::RuntimeUBound>("RuntimeUBound");
    hostabi::service::RuntimeDirectReadIntArray* element =
        Service<hostabi::service::RuntimeDirectReadIntArray>("RuntimeDirectReadIntArray");
};

// The geometry that a plug-in reads from a locked description's bitmap handle: GDI's GetObjectA on
// Windows, the host's bitmap record natively.
hostabi::NativeBitmap ReadHandle(void* handle) {
    hostabi::NativeBitmap bitmap{};
#if defined(_WIN32)
    BITMAP gdi{};
    // GetObjectA returns the number of bytes it filled in, and 0 for a handle it does not know.
    // Comparing with the full size therefore also proves that the handle is a real GDI object.
    EXPECT_EQ(GetObjectA(static_cast<HGDIOBJ>(handle), sizeof gdi, &gdi), static_cast<int>(sizeof gdi));
    bitmap = {gdi.bmType, gdi.bmWidth, gdi.bmHeight, gdi.bmWidthBytes, gdi.bmPlanes, gdi.bmBitsPixel, gdi.bmBits};
#else
    // Returned by value, so a test can go on reading the geometry after it has unlocked the
    // description.
    bitmap = *static_cast<const hostabi::NativeBitmap*>(handle);
#endif
    return bitmap;
}

// One pixel value written at a depth and read back. Depths that hold fewer bits than the 32 given
// return a changed value, which is why the two are listed separately.
struct DepthCase {
    std::int32_t depth;
    std::uint32_t given;
    std::uint32_t held;  // what the picture holds of `given`, as pictures.h describes each depth
    friend void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.depth << " bits, 0x" << std::hex << c.given; }
};

class PictureDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PictureDepths, HoldTheGivenPixelsInPaddedRowsDescribedByTheBitmapHandle) {
    const DepthCase& c = GetParam();
    SimHost host;
    const PictureServices s;
    PictureSpec spec;
    // A width of 3 makes padding necessary at every depth but 32: rows of 9, 6 and 3 bytes at 24,
    // 16 and 8 bits become 12, 8 and 4. Two rows are needed for a wrong row width to disturb any
    // pixel.
    spec.width = 3;
    spec.height = 2;
    spec.depth = c.depth;
    void* p = host.NewPicture(spec, std::vector<std::uint32_t>(6, c.given));
    ASSERT_NE(p, nullptr);
    // Pixels returns the colours row by row without the padding, six of them for 3 by 2.
    EXPECT_EQ(host.Pixels(p), std::vector<std::uint32_t>(6, c.held));

    const testhost::PictureGeometry geometry = host.GeometryOf(p);
    EXPECT_EQ(geometry.rowBytes, testhost::GdiRowBytes(3, c.depth));
    EXPECT_EQ(geometry.rowBytes % 4, 0);

    hostabi::PictureDescription description{};
    // The last argument is the kind of description asked for. The tests ask for 7 except where
    // they provoke the complaint about another kind.
    ASSERT_TRUE(s.lockDescription(p, &description, 7));
    EXPECT_EQ(description.kind, 7);
    ASSERT_NE(description.bitmap, nullptr);
    const hostabi::NativeBitmap bitmap = ReadHandle(description.bitmap);
    EXPECT_EQ(bitmap.bmWidth, 3);
    EXPECT_EQ(bitmap.bmHeight, 2);
    // The row width reached through the handle must equal the host's own, since a plug-in steps
    // from row to row by this number alone.
    EXPECT_EQ(bitmap.bmWidthBytes, geometry.rowBytes);
    EXPECT_EQ(bitmap.bmBitsPixel, c.depth);
    EXPECT_EQ(bitmap.bmBits, geometry.bits) << "row 0 first";
    // Unlock comes before release: a picture freed with its description still locked is itself a
    // violation and would fail the last check.
    s.unlockDescription(p);
    host.Release(p);
    EXPECT_TRUE(host.TakeViolations().empty());
}

// The 16-bit picture keeps five bits per channel and fills the low bits from the high ones when
// read. Of 0x123456, red 0x12 is held as 2 and read as 0x10, green 0x34 as 6 and read as 48 + 1 =
// 0x31, blue 0x56 as 10 and read as 80 + 2 = 0x52. White survives whole. The 8-bit picture gives
// three equal channels, and the 24-bit one loses the fourth byte.
INSTANTIATE_TEST_SUITE_P(Depths, PictureDepths,
                         ::testing::Values(DepthCase{32, 0x7F123456, 0x7F123456}, DepthCase{24, 0xFF123456, 0x123456},
                                           DepthCase{16, 0x123456, 0x103152}, DepthCase{16, 0xFFFFFF, 0xFFFFFF},
                                           DepthCase{8, 0x123456, 0x343434}),
                         [](const ::testing::TestParamInfo<DepthCase>& param) {
                             // The index keeps the names apart, because depth 16 occurs twice and
                             // gtest refuses duplicate names.
                             return "Depth" + std::to_string(param.param.depth) + "_" + std::to_string(param.index);
                         });

TEST(HostPictures, ImpossibleSpecsAndWrongColourCountsMakeNoPicture) {
    SimHost host;
    const PictureServices s;
    // Only the width is set and the default height is 1, so the picture has two pixels and three
    // colours cannot fit it.
    PictureSpec wide;
    wide.width = 2;
    EXPECT_EQ(host.NewPicture(wide, {1, 2, 3}), nullptr);
    PictureSpec depth;
    depth.depth = 15;
    EXPECT_EQ(host.NewPicture(depth), nullptr);
    PictureSpec empty;
    empty.width = 0;
    EXPECT_EQ(host.NewPicture(empty), nullptr);
    // The service refuses the same impossible sizes and depths as the test's own NewPicture, and
    // by null alone; the plug-in has to check for it.
    EXPECT_EQ(s.newPicture(0, 5, 32), nullptr);
    EXPECT_EQ(s.newPicture(5, -1, 32), nullptr);
    EXPECT_EQ(s.newPicture(5, 5, 12), nullptr);
    // Rows wider than 32 bits of bytes, and more pixel memory than a host can give, as an allocation
    // that fails: no picture rather than a short buffer.
    EXPECT_EQ(s.newPicture(INT32_MAX, 3, 32), nullptr);
    // One row here is a harmless 4 MiB, but 4096 of them make 16 GiB. It is the total that has to
    // be checked, unlike the case above, where a single row of INT32_MAX * 4 bytes no longer fits
    // 32 bits.
    EXPECT_EQ(s.newPicture(1 << 20, 1 << 12, 32), nullptr);
    // A refused picture must leave nothing behind in the host's list of live objects, or later
    // leak counts would be off.
    EXPECT_EQ(host.LiveObjectCount(), 0u);
}

TEST(HostPictures, NewPictureIsWhiteWithOneReferenceOwnedByTheCaller) {
    SimHost host;
    const PictureServices s;
    void* p = s.newPicture(2, 3, 32);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(host.RefCount(p), 1);
    EXPECT_EQ(host.Pixels(p), std::vector<std::uint32_t>(6, 0xFFFFFF)) << "white, the fourth byte 0";
    // The caller owns the one reference, so this single unlock frees the picture. Another would be
    // an over-release.
    s.unlockObject(p);
    EXPECT_FALSE(host.IsLive(p));
    EXPECT_TRUE(host.TakeViolations().empty());
}

// What REALLockPictureDescription writes for the odd kinds of picture, and that the description's room
// past the first two words is written too, as a real host may.
TEST(HostPictures, OddPicturesAreDescribedAsTheirSpecSays) {
    SimHost host;
    const PictureServices s;
    struct Case {
        const char* name;
        PictureSpec spec;
    };
    // Each spec departs from an ordinary picture in one respect, so a failure points at the one
    // field responsible.
    PictureSpec kind;
    kind.descriptionKind = 5;
    PictureSpec noHandle;
    noHandle.nullBitmapHandle = true;
    PictureSpec noBits;
    // A depth other than the other two cases use shows that the bitmap still reports its true
    // depth when it offers no bits.
    noBits.depth = 24;
    noBits.nullBits = true;
    for (const Case& c : {Case{"kind 5", kind}, Case{"null handle", noHandle}, Case{"null bmBits", noBits}}) {
        SCOPED_TRACE(c.name);
        void* p = host.NewPicture(c.spec);
        ASSERT_NE(p, nullptr);
        hostabi::PictureDescription description{};
        // The lock succeeds for all three odd pictures. Success alone therefore tells a plug-in
        // nothing about the kind, the handle or bmBits; it has to look at each of them.
        ASSERT_TRUE(s.lockDescription(p, &description, 7));
        // The kind written is the picture's own and not an echo of the request: 7 is asked for,
        // and the first case answers 5.
        EXPECT_EQ(description.kind, c.spec.descriptionKind);
        // The description was zeroed above, so a nonzero word here can only have been written by
        // the lock.
        EXPECT_NE(description.room[6], 0u);
        if (c.spec.nullBitmapHandle) {
            EXPECT_EQ(description.bitmap, nullptr);
        } else {
            // The handle is tested before ReadHandle, which natively dereferences it.
            ASSERT_NE(description.bitmap, nullptr);
            const hostabi::NativeBitmap bitmap = ReadHandle(description.bitmap);
            EXPECT_EQ(bitmap.bmBits == nullptr, c.spec.nullBits);
            EXPECT_EQ(bitmap.bmBitsPixel, c.spec.depth);
        }
        s.unlockDescription(p);
        host.Release(p);
    }
    EXPECT_TRUE(host.TakeViolations().empty());
}

TEST(HostPictures, DescriptionLocksNestAndAreCountedPerPicture) {
    SimHost host;
    const PictureServices s;
    void* p = host.NewPicture({});
    // A second picture that stays unlocked at first, to show that the count belongs to one picture
    // and not to the host.
    void* q = host.NewPicture({});
    hostabi::PictureDescription description{};
    ASSERT_TRUE(s.lockDescription(p, &description, 7));
    ASSERT_TRUE(s.lockDescription(p, &description, 7));
    EXPECT_EQ(host.DescriptionLocks(p), 2);
    EXPECT_EQ(host.DescriptionLocks(q), 0);
    // Two locks need two unlocks, even though both wrote into the same description.
    s.unlockDescription(p);
    s.unlockDescription(p);
    EXPECT_EQ(host.DescriptionLocks(p), 0);
    EXPECT_TRUE(host.TakeViolations().empty());

    // The count of p is 0 already, so this unlock has no lock to match and is the first violation
    // expected below.
    s.unlockDescription(p);
    // Asking for kind 3 is reported, yet the lock still counts. That is why q is found locked once
    // when it is released further down.
    s.lockDescription(q, &description, 3);
    // Taking the violations also empties the list, so each later check sees only what has happened
    // since. They come in the order in which the faults were made.
    std::vector<std::string> violations = host.TakeViolations();
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_NE(violations[0].find("its description is not locked"), std::string::npos) << violations[0];
    EXPECT_NE(violations[1].find("asked for kind 3"), std::string::npos) << violations[1];

    // A picture freed while its description is locked is reported as it goes.
    host.Release(q);
    violations = host.TakeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find("freed with its description locked 1 time"), std::string::npos) << violations[0];
    host.Release(p);
}

TEST(HostPictures, WidthAndHeightAreIntegerPropertiesAsTheSpecReportsThem) {
    SimHost host;
    const PictureServices s;
    PictureSpec spec;
    spec.width = 6;
    spec.height = 4;
    void* plain = host.NewPicture(spec);
    // The spec is changed after the first picture was made from it, and that picture keeps its
    // answers: plain still reports 6 and 4 below. What odd reports as its width is independent of
    // its real width of 6.
    spec.reportedWidth = -2;
    spec.heightReadable = false;
    void* odd = host.NewPicture(spec);
    // A value that no property here has, so an integer that was left alone can be told from one
    // that was written.
    std::int32_t value = 99;
    EXPECT_TRUE(s.property(plain, "Width", &value));
    EXPECT_EQ(value, 6);
    EXPECT_TRUE(s.property(plain, "Height", &value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(s.property(odd, "Width", &value));
    EXPECT_EQ(value, -2);
    // Set again because the read of odd's width has just stored -2. The three failing reads that
    // follow must all leave it at 99.
    value = 99;
    EXPECT_FALSE(s.property(odd, "Height", &value));
    // Names are matched exactly, capitals included, and only Width and Height are known. An
    // unknown property answers false and is not held against the plug-in as a violation.
    EXPECT_FALSE(s.property(plain, "width", &value));
    EXPECT_FALSE(s.property(plain, "Depth", &value));
    EXPECT_EQ(value, 99) << "a property that is not read leaves the integer alone";
    host.ReleaseTestReferences();
    EXPECT_TRUE(host.TakeViolations().empty());
}

// The graphics object holds a reference to its picture until it is freed; its DrawPicture method is
// found only under the exact declaration text.
TEST(HostGraphics, HoldsItsPictureAndOffersDrawPictureUnderTheExactDeclarationOnly) {
    SimHost host;
    const PictureServices s;
    void* p = host.NewPicture({});
    void* g = s.graphicsOf(p);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(host.RefCount(g), 1);
    // One reference is the test's and one belongs to the graphics object, which keeps the picture
    // alive for as long as it may be drawn on.
    EXPECT_EQ(host.RefCount(p), 2);

    EXPECT_NE(s.loadMethod(g, hostabi::kDrawPictureDeclaration), nullptr);
    std::string declaration = hostabi::kDrawPictureDeclaration;
    std::string lower = declaration;
    lower[0] = 'd';
    // Variants that a loose comparison might accept: a small first letter, a trailing space, a
    // text shortened just before its closing parenthesis, and a shorter parameter list.
    for (const std::string& nearMiss : {lower, declaration + " ", declaration.substr(0, declaration.size() - 2) + ")",
                                        std::string("DrawPicture(p as Picture, x as Integer, y as Integer)")}) {
        EXPECT_EQ(s.loadMethod(g, nearMiss.c_str()), nullptr) << nearMiss;
    }
    // Asking the wrong kind of object is answered with null and not reported, as the empty list at
    // the end shows.
    EXPECT_EQ(s.loadMethod(p, hostabi::kDrawPictureDeclaration), nullptr) << "a picture has no DrawPicture";

    s.unlockObject(g);
    EXPECT_FALSE(host.IsLive(g));
    // Freeing the graphics object gave back the reference it held, which leaves only the test's
    // own.
    EXPECT_EQ(host.RefCount(p), 1);
    host.Release(p);
    EXPECT_TRUE(host.TakeViolations().empty());
}

// DrawPicture converts into the target's depth as GDI's BitBlt does: a 32-bit pixel drawn from a
// 32-bit picture keeps its fourth byte, one drawn from another depth gets 0.
TEST(HostGraphics, DrawPictureConvertsDepthsAsGdiDoes) {
    SimHost host;
    const PictureServices s;
    PictureSpec targetSpec;
    targetSpec.width = 2;
    struct Case {
        std::int32_t depth;
        std::uint32_t source;
        std::uint32_t drawn;
    };
    // The 16-bit case starts from red 0xF8, which is 31 in five bits, the highest value there is,
    // and therefore arrives as 0xFF. The others keep their colour exactly, so only the fourth byte
    // can differ.
    for (const Case& c : {Case{32, 0x5A123456, 0x5A123456}, Case{24, 0x123456, 0x123456}, Case{16, 0xF80000, 0xFF0000},
                          Case{8, 0x404040, 0x404040}}) {
        SCOPED_TRACE(c.depth);
        // The fourth byte 0xEE marks pixels that have not been drawn on. It must remain in pixel
        // 0, and must become 0x5A or 0 in pixel 1.
        void* target = host.NewPicture(targetSpec, {0xEE000000, 0xEE000000});
        PictureSpec sourceSpec;
        sourceSpec.width = 2;
        sourceSpec.depth = c.depth;
        void* source = host.NewPicture(sourceSpec, {c.source, c.source});
        void* g = s.graphicsOf(target);
        auto* draw = reinterpret_cast<hostabi::DrawPictureMethod*>(s.loadMethod(g, hostabi::kDrawPictureDeclaration));
        ASSERT_NE(draw, nullptr);
        // The arguments are x, y, width and height in the target, then the same four in the
        // source. This draws the source's first pixel onto target pixel 1 and leaves pixel 0
        // alone.
        draw(g, source, 1, 0, 1, 1, 0, 0, 1, 1);
        // The graphics object holds a reference to the target, so it has to go before the target
        // can be freed by the release at the end of the loop.
        s.unlockObject(g);
        EXPECT_EQ(host.Pixels(target), (std::vector<std::uint32_t>{0xEE000000, c.drawn}));
        host.ReleaseTestReferences();
    }
    EXPECT_TRUE(host.TakeViolations().empty());
}

#if !defined(_WIN32)
// Natively the host draws by its own loops: a rectangle as large or as far out as 32 bits hold is
// clipped to the target first, so that it costs what its visible part does and no sum wraps.
TEST(HostGraphics, DrawPictureClipsRectanglesOfAnySizeAndPlace) {
    SimHost host;
    const PictureServices s;
    PictureSpec spec;
    spec.width = 3;
    struct Case {
        // Only the horizontal values vary: x and dw are the place and width in the target, sx and
        // sw those in the source.
        std::int32_t x, dw, sx, sw;
        std::vector<std::uint32_t> drawn;
    };
    constexpr std::int32_t kMost = INT32_MAX, kLeast = INT32_MIN;
    // The source is a single pixel. Stretched from x 0 it covers all three. From INT32_MIN the
    // right edge is INT32_MIN + INT32_MAX = -1, so nothing shows. From -INT32_MAX + 1 the right
    // edge is 1, so only pixel 0 is drawn. At x INT32_MAX the right edge would overflow 32 bits.
    // In the last case the source rectangle lies wholly outside the source.
    for (const Case& c : {Case{0, kMost, 0, 1, {0x111111, 0x111111, 0x111111}},
                          Case{kLeast, kMost, 0, 1, {0xEEEEEE, 0xEEEEEE, 0xEEEEEE}},
                          Case{-kMost + 1, kMost, 0, 1, {0x111111, 0xEEEEEE, 0xEEEEEE}},
                          Case{kMost, kMost, 0, 1, {0xEEEEEE, 0xEEEEEE, 0xEEEEEE}},
                          Case{1, 2, kMost, 2, {0xEEEEEE, 0xEEEEEE, 0xEEEEEE}}}) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", width " << c.dw << ", source x " << c.sx << " width "
                                        << c.sw);
        void* target = host.NewPicture(spec, {0xEEEEEE, 0xEEEEEE, 0xEEEEEE});
        void* source = host.NewPicture({}, {0x111111});
        void* g = s.graphicsOf(target);
        auto* draw = reinterpret_cast<hostabi::DrawPictureMethod*>(s.loadMethod(g, hostabi::kDrawPictureDeclaration));
        ASSERT_NE(draw, nullptr);
        // The height is INT32_MAX in every case, though the target has one row. Without clipping
        // first, the loop over rows alone would run two thousand million times.
        draw(g, source, c.x, 0, c.dw, kMost, c.sx, 0, c.sw, 1);
        s.unlockObject(g);
        std::vector<std::uint32_t> pixels = host.Pixels(target);
        // Only the colours are compared; what drawing does to the fourth byte is the previous
        // test's subject.
        for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
        EXPECT_EQ(pixels, c.drawn);
        host.ReleaseTestReferences();
    }
    EXPECT_TRUE(host.TakeViolations().empty());
}
#endif

// --- Canaries --------------------------------------------------------------------------------------------

struct StrayWrite {
    // Doubles as the test's name, so it has to be unique and made of letters and digits only.
    const char* name;
    std::int32_t depth;
    std::int32_t width;
    int where;  // 0: just past row 0's last pixel, 1: after the last row, -1: right before row 0
    const char* reported;
    friend void PrintTo(const StrayWrite& c, std::ostream* os) { *os << c.name; }
};

// Each case makes a fresh picture, flips one bit outside its pixels and expects exactly one
// report, which names the place.
class PictureCanaries : public ::testing::TestWithParam<StrayWrite> {};

TEST_P(PictureCanaries, TellAByteWrittenPastARowOrAfterTheLastRow) {
    const StrayWrite& c = GetParam();
    SimHost host;
    PictureSpec spec;
    spec.width = c.width;
    spec.height = 2;
    spec.depth = c.depth;
    void* p = host.NewPicture(spec);
    ASSERT_NE(p, nullptr);
    const testhost::PictureGeometry geometry = host.GeometryOf(p);
    // The host cannot surround the pixels with bytes of its own on every platform. Where it
    // reports none, writing there would hit memory that belongs to someone else, so the case is
    // skipped before the write.
    if ((c.where > 0 && geometry.tailBytes == 0) || (c.where < 0 && geometry.headBytes == 0)) {
        GTEST_SKIP() << "no canary there on this platform";
    }
    // The geometry offers the bits for reading only. The cast lets the test play the part of a
    // plug-in that writes where it should not.
    auto* bits = const_cast<unsigned char*>(geometry.bits);
    // Offsets count from the first byte of row 0. At 24 bits and width 3 the pixels end at 3 * 3 =
    // 9, inside a row of 12. At 32 bits and width 2 a row is 8 bytes, so two rows end at 16, the
    // first byte behind the picture.
    const std::ptrdiff_t at = c.where > 0   ? static_cast<std::ptrdiff_t>(geometry.rowBytes) * 2
                              : c.where < 0 ? -1
                                            : static_cast<std::ptrdiff_t>(c.width) * (c.depth / 8);
    // Flipping a bit always changes the byte, whereas storing a fixed value could happen to match
    // the canary and go unseen.
    bits[at] ^= 0x01;
    host.Release(p);
    const std::vector<std::string> violations = host.TakeViolations();
    // Exactly one report: a single stray byte must not be taken for damage to the neighbouring row
    // or to the other canary as well.
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find(c.reported), std::string::npos) << violations[0];
}

// The first three widths leave padding to write into, with 9, 2 and 2 bytes used of 12, 4 and 4.
// Rows at 32 bits are multiples of four already, so that depth serves for the writes before and
// after the picture.
INSTANTIATE_TEST_SUITE_P(
    Writes, PictureCanaries,
    ::testing::Values(StrayWrite{"PastA24BitRow", 24, 3, 0, "byte 9 of row 0, past the row's last pixel"},
                      StrayWrite{"PastA16BitRow", 16, 1, 0, "byte 2 of row 0"},
                      StrayWrite{"PastAn8BitRow", 8, 2, 0, "byte 2 of row 0"},
                      StrayWrite{"AfterTheLastRow", 32, 2, 1, "byte 0 after the last row"},
                      StrayWrite{"BeforeRowZero", 32, 2, -1, "byte 1 before row 0 was written"}),
    [](const ::testing::TestParamInfo<StrayWrite>& param) { return std::string(param.param.name); });

#if !defined(_WIN32)
TEST(HostPictures, ExtraRowPaddingWidensRowsBeyondGdisNatively) {
    SimHost host;
    PictureSpec spec;
    spec.width = 2;
    spec.depth = 32;
    spec.extraRowPadding = 5;
    void* p = host.NewPicture(spec);
    ASSERT_NE(p, nullptr);
    // Two pixels of 4 bytes plus 5 of padding make 13. This is not a multiple of four, so code
    // that works out the row width by GDI's rule instead of reading it goes wrong on such a
    // picture.
    EXPECT_EQ(host.GeometryOf(p).rowBytes, 13);
    host.Release(p);
    EXPECT_TRUE(host.TakeViolations().empty());
}
#endif

// --- Memory blocks and integer arrays --------------------------------------------------------------------

TEST(HostMemoryBlocks, GiveTheirBytesAndTellAWriteIntoTheGuardAfterTheEnd) {
    SimHost host;
    const PictureServices s;
    void* block = host.NewMemoryBlock(std::string("\x01\x02\x03", 3));
    auto* bytes = static_cast<unsigned char*>(s.blockBytes(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[2], 3);
    // The service gives the block's own memory and not a copy, so this write shows when the host
    // reads the block back.
    bytes[0] = 9;
    EXPECT_EQ(host.MemoryBlockBytes(block), std::string("\x09\x02\x03", 3));
    void* empty = host.NewMemoryBlock("");
    EXPECT_NE(s.blockBytes(empty), nullptr) << "an empty block still has an address";
    // The wrong kind of object is answered with null and reported. Its one violation is taken on
    // the next line, so that the guard check further down starts from an empty list.
    EXPECT_EQ(s.blockBytes(host.NewPicture({})), nullptr);
    EXPECT_EQ(host.TakeViolations().size(), 1u) << "a picture is not a memory block";

    // The block has 3 bytes, at 0 to 2, so index 3 is the first guard byte. Inverting it makes
    // sure that it changes.
    bytes[3] ^= 0xFF;
    host.Release(block);
    const std::vector<std::string> violations = host.TakeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find("guard byte 0 after its 3 bytes was written"), std::string::npos) << violations[0];
    host.ReleaseTestReferences();
}

TEST(HostIntegerArrays, TellTheirUpperBoundAndCountEveryRead) {
    SimHost host;
    const PictureServices s;
    void* array = host.NewIntegerArray({5, -7, 9});
    void* empty = host.NewIntegerArray({});
    // The upper bound is the last index and not the count: 2 for three elements, and -1 for none.
    // A loop from 0 to the bound thus covers both cases.
    EXPECT_EQ(s.upperBound(array), 2);
    EXPECT_EQ(s.upperBound(empty), -1);
    EXPECT_EQ(s.element(array, 1), -7);
    EXPECT_EQ(s.element(array, 1), -7);
    EXPECT_EQ(s.element(array, 2), 9);
    // Reads are counted per element: index 0 never, index 1 twice, index 2 once. A test can
    // therefore tell whether a plug-in reads an element more often than it needs to.
    EXPECT_EQ(host.ElementReads(array), (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(host.TakeViolations().empty());

    // A read outside the array answers 0, which is also a possible element, so the plug-in cannot
    // tell from the answer. The violation is the only sign.
    EXPECT_EQ(s.element(array, 3), 0);
    EXPECT_EQ(s.element(array, -1), 0);
    EXPECT_EQ(host.TakeViolations().size(), 2u) << "reads outside the array are reported";
    host.ReleaseTestReferences();
}

// --- Service controls ------------------------------------------------------------------------------------

TEST(ServiceControls, FailTheNthCallOnlyOrEveryCallUntilStopped) {
    SimHost host;
    const PictureServices s;
    // With a number, just that one call fails, here the second, and the service recovers by
    // itself. Without a number it fails until StopFailing.
    host.FailService("newPicture", 2);
    void* first = s.newPicture(1, 1, 32);
    void* second = s.newPicture(1, 1, 32);
    void* third = s.newPicture(1, 1, 32);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    // The failed call is counted too, so a test can number the call it wants to fail by counting a
    // run that succeeds.
    EXPECT_EQ(host.ServiceCalls("newPicture"), 3);

    host.FailService("REALLockPictureDescription");
    hostabi::PictureDescription description{};
    EXPECT_FALSE(s.lockDescription(first, &description, 7));
    EXPECT_FALSE(s.lockDescription(first, &description, 7));
    // A lock that failed adds nothing to the count, so the plug-in owes no unlock for it.
    EXPECT_EQ(host.DescriptionLocks(first), 0);
    host.StopFailing("REALLockPictureDescription");
    EXPECT_TRUE(s.lockDescription(first, &description, 7));
    s.unlockDescription(first);

    // A failing void service does nothing: here the reference stays.
    host.FailService("REALUnlockObject", 1);
    // This is the call that fails, so the picture is still there for the next line, which really
    // frees it.
    s.unlockObject(first);
    EXPECT_EQ(host.RefCount(first), 1);
    s.unlockObject(first);
    s.unlockObject(third);
    EXPECT_EQ(host.LiveObjectCount(), 0u);
    EXPECT_TRUE(host.TakeViolations().empty());
}

// A plug-in that resolved a service before the test withheld it gets the service's zero from it.
TEST(ServiceControls, AWithheldServiceAnswersItsZeroThroughAnAddressResolvedBefore) {
    SimHost host;
    const PictureServices s;
    // Both objects are made while their services still work, so the zeros further down come from
    // the withholding and not from missing objects.
    void* block = host.NewMemoryBlock("abc");
    void* array = host.NewIntegerArray({4});
    host.Withhold("memoryBlockGetPtr");
    host.Withhold("RuntimeUBound");
    host.Withhold("pluginPictureGraphicsGetter");
    // Two effects of one setting: a new lookup gets null, while an address held from before can
    // still be called and merely answers zero.
    EXPECT_EQ(SimHost::Resolver()("memoryBlockGetPtr"), nullptr);
    EXPECT_EQ(s.blockBytes(block), nullptr);
    EXPECT_EQ(s.upperBound(array), 0);
    void* p = host.NewPicture({});
    EXPECT_EQ(s.graphicsOf(p), nullptr);
    // The block, the array and the picture. The withheld getter made no graphics object, so none
    // is left over that the test could not release.
    EXPECT_EQ(host.LiveObjectCount(), 3u);
    host.Provide("memoryBlockGetPtr");
    // Providing the service again revives the old address as well, without another lookup.
    EXPECT_NE(s.blockBytes(block), nullptr);
    host.ReleaseTestReferences();
    EXPECT_TRUE(host.TakeViolations().empty());
}

}  // namespace
