// The simulated host must catch a plug-in that breaks the host's rules, or the other tests would pass
// over real faults. ProbePlugin commits one fault per method; each must show in the call's report, and
// correct ownership transfers must not.
#include <gtest/gtest.h>

#include "testhost/sim_host.h"
#include "tests/support/plugin_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using testhost::CallResult;

// Loads ProbePlugin through the shared fixture, whose host and Text the tests below use.
// ProbeFaults does without it because its methods leave damage behind, such as leaked references
// and changed string records.
class ProbeTest : public qzrtest::PluginFixture {
  protected:
    ProbeTest() : PluginFixture("ProbePlugin") {}
};

// The declaration serves twice: FindMethod looks the method up by this text, and the test's name
// is cut from it. A new case must therefore start with the five letters of Probe and contain QZR.
struct FaultCase {
    const char* declaration;
    const char* reported;  // a phrase the report must contain
    // Makes gtest name the failing case by its declaration instead of dumping the struct's bytes.
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.declaration; }
};

class ProbeFaults : public ::testing::TestWithParam<FaultCase> {};

// A host of its own, without the fixture: what the faults leave behind is freed with the host.
TEST_P(ProbeFaults, AreReported) {
    const FaultCase& fault = GetParam();
    testhost::SimHost host;
    // Loading has to be clean first, so that a complaint found below can only come from the call.
    ASSERT_TRUE(host.LoadPlugin("ProbePlugin").clean);
    const testhost::RegisteredMethod* method = host.FindMethod(fault.declaration);
    ASSERT_NE(method, nullptr);
    ASSERT_TRUE(method->parsed.has_value());
    std::vector<testhost::Arg> args;
    // One string is enough because each case that has parameters takes exactly one, s as string.
    // The methods without parameters must get none, or the call would be refused before it ran.
    if (!method->parsed->parameters.empty()) args.push_back(host.NewString("probe", hostabi::TextEncodingUTF8));
    const CallResult r = host.Call(*method, args);
    // The fault must be found by running the method. A call refused for its arguments would also
    // fail to be clean, but would prove nothing about the checks made around a call.
    EXPECT_TRUE(r.called);
    EXPECT_FALSE(r.clean);
    EXPECT_NE(r.report.find(fault.reported), std::string::npos) << r.report;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProbeFaults,
    ::testing::Values(FaultCase{"ProbeLeakReferenceQZR(s as string)", "took 1 reference it did not release"},
                      FaultCase{"ProbeOverReleaseQZR(s as string)", "released references it did not own"},
                      FaultCase{"ProbeReleaseBogusPointerQZR(s as string)", "not a live host string"},
                      FaultCase{"ProbeWriteBeforeTextQZR(s as string)", "storage byte 0 (before the text) changed"},
                      FaultCase{"ProbeWriteTerminatorQZR(s as string)", "the zero byte after the text changed"},
                      FaultCase{"ProbeChangeLengthQZR(s as string)", "the length changed"},
                      FaultCase{"ProbeChangeReservedWordQZR(s as string)", "host-private word 2 changed"},
                      FaultCase{"ProbeLeakNewStringQZR() as integer", "made during the call and never released"},
                      FaultCase{"ProbeReturnArgumentQZR(s as string) as string", "released 1 reference it did not own"},
                      FaultCase{"ProbeReturnTwoReferencesQZR() as string", "must have exactly 1 reference"},
                      FaultCase{"ProbeReturnReleasedQZR() as string", "not a live host string (it was released)"},
                      FaultCase{"ProbeSetUnknownEncodingQZR(s as string)", "not an encoding the host knows"}),
    [](const ::testing::TestParamInfo<FaultCase>& param) {
        // ProbeLeakReferenceQZR(s as string) has QZR at position 18, so 18 - 5 = 13 characters
        // from position 5 give LeakReference. The result must be unique and purely alphanumeric,
        // as gtest demands of parameter names.
        const std::string name = param.param.declaration;
        return name.substr(5, name.find("QZR") - 5);
    });

TEST_F(ProbeTest, PassingOnATakenReferenceAsTheResultIsClean) {
    hostabi::HostString* s = Text("shared");
    const CallResult r = host.Call("ProbeReturnSharedQZR(s as string) as string", {s});
    EXPECT_TRUE(r.clean) << r.report;
    // The same address comes back, so nothing was copied. The reference the plug-in took leaves
    // with the result and is no leak, whereas ProbeReturnArgumentQZR, which returns its argument
    // without taking one, is reported.
    EXPECT_EQ(r.string, s);
    EXPECT_EQ(host.RefCount(s), 2) << "the test's own reference and the result's";
}

TEST_F(ProbeTest, ResultEncodingIsCheckedAgainstTheExpectation) {
    hostabi::HostString* s = Text("tagged");
    const char* declaration = "ProbeCopyTaggedQZR(s as string, encoding as integer) as string";
    // The encoding in the argument list is what the probe tags its copy with; the one in the last
    // braces is what the host is told to expect of the result.
    const CallResult right =
        host.Call(declaration, {s, hostabi::TextEncodingASCII}, {.encoding = hostabi::TextEncodingASCII});
    EXPECT_TRUE(right.clean) << right.report;
    EXPECT_EQ(host.Bytes(right.string), "tagged");
    // Only the tag differs from the call above. Plain ASCII text has the same bytes in UTF-8, so
    // comparing bytes could not notice this.
    const CallResult wrong =
        host.Call(declaration, {s, hostabi::TextEncodingUTF8}, {.encoding = hostabi::TextEncodingASCII});
    EXPECT_FALSE(wrong.clean);
    EXPECT_NE(wrong.report.find("tagged UTF-8, not ASCII"), std::string::npos) << wrong.report;
}

TEST_F(ProbeTest, BooleanResultsMustBeZeroOrOne) {
    const char* declaration = "ProbeBooleanResultQZR(value as integer) as boolean";
    for (std::int32_t value : {0, 1}) {
        const CallResult r = host.Call(declaration, {value});
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(r.boolean, value == 1);
    }
    // 0x100 has a low byte of zero, so a check that looked at one byte only would take it for
    // false. The values 2 and -1 catch a check that accepts anything nonzero as true.
    for (std::int32_t value : {2, -1, 0x100}) {
        const CallResult r = host.Call(declaration, {value});
        EXPECT_FALSE(r.clean) << value;
        EXPECT_NE(r.report.find("neither 0 nor 1"), std::string::npos) << r.report;
    }
}

TEST_F(ProbeTest, ArgumentsArePassedAsDeclaredWithDefaultsForOmittedOnes) {
    // The uneven capitals and spacing are deliberate: the declaration has to parse the same way
    // with As BOOLEAN, and with or without spaces around the equals sign and after the comma.
    const char* words = "ProbeWordsQZR(a as Integer, b as integer=46,flag As BOOLEAN = true) as integer";
    struct Case {
        std::vector<testhost::Arg> args;
        std::int32_t expected;
    };
    // The results pack the three arguments as a * 1000000 + b * 1000 + flag. With only 7 given,
    // the defaults 46 and true make 7046001; -2, 0 and true make -2000000 + 0 + 1 = -1999999,
    // which shows that the sign survives.
    const Case cases[] = {
        {{7}, 7046001},
        {{7, 5}, 7005001},
        {{7, 5, false}, 7005000},
        {{-2, 0, true}, -1999999},
    };
    for (const Case& c : cases) {
        const CallResult r = host.Call(words, c.args);
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(r.integer, c.expected);
    }
    // A boolean is one 32-bit word; raw words reach the plug-in unchanged.
    const char* raw = "ProbeRawWordQZR(b as boolean) as integer";
    EXPECT_EQ(host.Call(raw, {true}).integer, 1);
    EXPECT_EQ(host.Call(raw, {false}).integer, 0);
    // Arg::Word bypasses the conversion from bool. A host that narrowed the word to a byte would
    // deliver 0 here, and one that normalised it would deliver 1.
    EXPECT_EQ(host.Call(raw, {testhost::Arg::Word(0x100)}).integer, 0x100);
}

TEST_F(ProbeTest, CallsThatDoNotMatchTheDeclarationAreRefused) {
    hostabi::HostString* s = Text("x");
    const char* words = "ProbeWordsQZR(a as Integer, b as integer=46,flag As BOOLEAN = true) as integer";
    struct Case {
        const char* declaration;
        std::vector<testhost::Arg> args;
        const char* reported;
    };
    // A readable address that no host ever handed out, so the refusal must come from the host's
    // own record of its objects.
    int notAnObject = 0;
    // Each case breaks one rule: too few arguments, too many, a wrong type, an address that is no
    // string, an unknown method. An integer is refused for a boolean although both travel as one
    // 32-bit word.
    const Case cases[] = {
        {words, {}, "argument 1 (a) is missing"},
        {words, {1, 2, true, 4}, "4 arguments for 3 parameters"},
        {words, {s}, "argument 1 (a as integer) is a string"},
        {words, {1, 2, 3}, "argument 3 (flag as boolean) is an integer"},
        {"ProbeOverReleaseQZR(s as string)", {5}, "is an integer"},
        {"ProbeOverReleaseQZR(s as string)", {testhost::Arg::Object(&notAnObject)}, "not a live host string"},
        {"ProbeNoSuchMethodQZR()", {}, "no global method is registered"},
    };
    for (const Case& c : cases) {
        const CallResult r = host.Call(c.declaration, c.args);
        // Refused means that the plug-in's code did not run, so even ProbeOverReleaseQZR does no
        // harm with these arguments.
        EXPECT_FALSE(r.called) << c.declaration;
        EXPECT_NE(r.report.find(c.reported), std::string::npos) << r.report;
    }
    // The refused call that was given s neither kept nor dropped a reference to it.
    EXPECT_EQ(host.RefCount(s), 1);
}

#if GTEST_HAS_DEATH_TEST
#if defined(_WIN32)
// The exit code must not be 0, since a death test counts only a failing exit as a death. The
// return value merely completes the signature, as the process has ended by then.
LONG WINAPI EndProcessOnFault(EXCEPTION_POINTERS*) {
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif

// A fault then ends the process at once, without Wine's crash report on the console.
void EndOnFaultsWithoutReport() {
#if defined(_WIN32)
    SetUnhandledExceptionFilter(EndProcessOnFault);
#endif
}

// The terminating zero byte is the last one before a no-access page: reading one byte further faults
// at once instead of reading whatever lies there.
TEST_F(ProbeTest, ReadingPastTheTerminatorFaults) {
    // In this style the child process runs the test again from its start up to the death
    // statement, instead of continuing from a fork, so it builds its own string and guard page.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    hostabi::HostString* s = Text("edge");
    // The filter is installed inside the statement, which runs in the child only. The test process
    // keeps its own handling of faults.
    EXPECT_DEATH(
        {
            EndOnFaultsWithoutReport();
            host.Call("ProbeReadPastEndQZR(s as string) as integer", {s});
        },
        "");
}
#endif

}  // namespace
