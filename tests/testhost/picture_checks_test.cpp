// The host's bookkeeping after every call must catch a picture plug-in that breaks the rules, or the
// picture tests would pass over real faults. PictureProbePlugin's Faulty methods commit one fault each;
// each must show in the call's report.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testhost/sim_host.h"
#include "tests/support/picture_probe.h"

namespace {

using testhost::Arg;
using testhost::PictureSpec;

struct FaultCase {
    const char* name;
    const char* declaration;
    PictureSpec picture;                // the picture the fault is committed on
    std::vector<const char*> reported;  // phrases the report must contain
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class PictureFaults : public ::testing::TestWithParam<FaultCase> {};

// A host of its own, without the fixture: what the faults leave behind is freed with the host.
TEST_P(PictureFaults, AreReportedByTheCall) {
    const FaultCase& fault = GetParam();
    testhost::SimHost host;
    ASSERT_TRUE(host.LoadPlugin("PictureProbePlugin").clean);
    void* p = host.NewPicture(fault.picture);
    ASSERT_NE(p, nullptr);
    const testhost::CallResult r = host.Call(fault.declaration, {Arg::Object(p)});
    EXPECT_TRUE(r.called) << r.report;
    EXPECT_FALSE(r.clean);
    for (const char* phrase : fault.reported) EXPECT_NE(r.report.find(phrase), std::string::npos) << r.report;
}

PictureSpec Spec(std::int32_t width, std::int32_t depth, std::int32_t extraRowPadding = 0) {
    PictureSpec spec;
    spec.width = width;
    spec.height = 2;
    spec.depth = depth;
    spec.extraRowPadding = extraRowPadding;
    return spec;
}

const FaultCase kFaults[] = {
    {"LockKept",
     "FaultyKeepLockQZR(p as picture) as boolean",
     Spec(2, 32),
     {"took 1 reference it did not release", "left 1 lock of its description"}},
    {"DescriptionLeftLocked",
     "FaultyLeaveDescriptionLockedQZR(p as picture)",
     Spec(2, 32),
     {"left 1 lock of its description"}},
    {"GraphicsObjectLeaked",
     "FaultyLeakGraphicsQZR(p as picture)",
     Spec(2, 32),
     {"graphics object", "made during the call and never released", "took 1 reference"}},
    {"OneBytePastA24BitRow",
     "FaultyWritePastRowQZR(p as picture)",
     Spec(3, 24),
     {"byte 9 of row 0, past the row's last pixel, was written"}},
    {"OneBytePastAOnePixel24BitRow",
     "FaultyWritePastRowQZR(p as picture)",
     Spec(1, 24),
     {"byte 3 of row 0, past the row's last pixel, was written"}},
#if !defined(_WIN32)
    {"OneBytePastAPadded32BitRow",
     "FaultyWritePastRowQZR(p as picture)",
     Spec(2, 32, 4),
     {"byte 8 of row 0, past the row's last pixel, was written"}},
#endif
};

INSTANTIATE_TEST_SUITE_P(Faults, PictureFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(PictureFaults, OneBytePastAMemoryBlockIsReportedByTheCall) {
    testhost::SimHost host;
    ASSERT_TRUE(host.LoadPlugin("PictureProbePlugin").clean);
    void* block = host.NewMemoryBlock("12345");
    const testhost::CallResult r =
        host.Call("FaultyWritePastBlockQZR(block as memoryblock, size as integer)", {Arg::Object(block), 5});
    EXPECT_FALSE(r.clean);
    EXPECT_NE(r.report.find("guard byte 0 after its 5 bytes was written"), std::string::npos) << r.report;
}

// A picture over-released while its graphics object lives is gone for good: drawing with that graphics
// object and releasing it are reported, and touch nothing that was freed.
TEST(PictureFaults, APictureFreedUnderItsGraphicsObjectIsReportedNotTouched) {
    testhost::SimHost host;
    ASSERT_TRUE(host.LoadPlugin("PictureProbePlugin").clean);
    void* p = host.NewPicture({});
    void* source = host.NewPicture({});
    const testhost::CallResult r =
        host.Call("FaultyFreeUnderGraphicsQZR(p as picture, source as picture)", {Arg::Object(p), Arg::Object(source)});
    EXPECT_FALSE(r.clean);
    EXPECT_NE(r.report.find("the graphics object's picture was freed"), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("released references it did not own"), std::string::npos) << r.report;
    EXPECT_FALSE(host.IsLive(p));
}

// The fixture fails a test for the same faults even when the test never looks at the call's report:
// what the fault left behind shows when the fixture releases the test's objects at the end.
struct UncheckedFault {
    const char* name;
    const char* declaration;
    std::int32_t depth;
    const char* failure;  // a phrase of the failure the fixture reports
    friend void PrintTo(const UncheckedFault& c, std::ostream* os) { *os << c.name; }
};

class FixtureCatches : public qzrtest::PictureProbeFixture, public ::testing::WithParamInterface<UncheckedFault> {
  protected:
    // The fixture's own end, with its failures caught here and checked instead of failing this test.
    void TearDown() override {
        ::testing::TestPartResultArray failures;
        {
            const ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            PictureProbeFixture::TearDown();
        }
        std::string reported;
        for (int i = 0; i < failures.size(); ++i)
            reported += failures.GetTestPartResult(i).message() + std::string("\n");
        EXPECT_NE(reported.find(GetParam().failure), std::string::npos) << "the fixture reported:\n" << reported;
    }
};

TEST_P(FixtureCatches, AFaultThatTheTestDoesNotCheck) {
    PictureSpec spec = Spec(3, GetParam().depth);
    host.Call(GetParam().declaration, {Arg::Object(Picture(spec))});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FixtureCatches,
    ::testing::Values(UncheckedFault{"LeakedReference", "FaultyKeepLockQZR(p as picture) as boolean", 32, "left alive"},
                      UncheckedFault{"DescriptionLeftLocked", "FaultyLeaveDescriptionLockedQZR(p as picture)", 32,
                                     "freed with its description locked 1 time"},
                      UncheckedFault{"OneBytePastARow", "FaultyWritePastRowQZR(p as picture)", 24,
                                     "past the row's last pixel, was written"}),
    [](const ::testing::TestParamInfo<UncheckedFault>& param) { return std::string(param.param.name); });

// The same plug-in used correctly is clean: the reports above are the faults', not the host's noise.
TEST(PictureFaults, CorrectUseOfTheSameServicesIsClean) {
    testhost::SimHost host;
    ASSERT_TRUE(host.LoadPlugin("PictureProbePlugin").clean);
    PictureSpec spec = Spec(3, 24);
    void* p = host.NewPicture(spec);
    void* target = host.NewPicture(Spec(3, 32));
    const testhost::CallResult fill =
        host.Call("PictureProbeFillQZR(p as picture, mode as integer, c as color) as boolean",
                  {Arg::Object(p), 1, Arg::Color(0x010203)});
    EXPECT_TRUE(fill.clean) << fill.report;
    const testhost::CallResult draw = host.Call(
        "PictureProbeDrawQZR(target as picture, source as picture, x as integer, y as integer, dw as integer, "
        "dh as integer, sx as integer, sy as integer, sw as integer, sh as integer)",
        {Arg::Object(target), Arg::Object(p), 0, 0, 3, 2, 0, 0, 3, 2});
    EXPECT_TRUE(draw.clean) << draw.report;
    void* values = host.NewIntegerArray({1, 2, 3});
    const testhost::CallResult sum =
        host.Call("PictureProbeSumQZR(values() as integer) as integer", {Arg::Object(values)});
    EXPECT_TRUE(sum.clean) << sum.report;
    EXPECT_EQ(sum.integer, 6);
    EXPECT_EQ(host.ElementReads(values), (std::vector<int>{1, 1, 1}));
    host.ReleaseTestReferences();
    EXPECT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();
    EXPECT_TRUE(host.TakeViolations().empty());
}

}  // namespace
