// How a plug-in binds to the host, seen from the host's side with the real TextToolsPlugin: what it
// registers and in which order, how it copes with a host that lacks services, and that it resolves each
// service lazily, once found never again.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "testhost/sim_host.h"

namespace {

using testhost::RegistrationKind;
using testhost::SimHost;

// The declarations host programs call, in registration order: the library's interface.
constexpr std::array<const char*, 38> kTextToolsDeclarations = {
        "StrCompBytesQZR(a as string, b as string) as integer",
        "StrCompCharactersQZR(a as string, b as string) as integer",
        "CountOccurancesQZR(s as string, find as string) as integer",
        "ClearStringContentQZR(s as string)",
        "DetectUnicodeMarkersQZR(s as string) as integer",
        "GetUnicodeMarkersQZR(kind as integer) as string",
        "StringIsHTMLreadyQZR(s as string) as boolean",
        "StringANDQZR(a as string,b as string) as string",
        "StringORQZR(a as string,b as string) as string",
        "StringXORQZR(a as string,b as string) as string",
        "UnicodeStringQZR(s as string) as string",
        "NativeStringQZR(s as string) as string",
        "EncodingToHTMLQZR(s as string) as string",
        "DecodingFromHTMLQZR(s as string) as string",
        "EncodingToURLQZR(s as string) as string",
        "EncodingToURLQZR(s as string, options as integer) as string",
        "DecodingFromURLQZR(s as string) as string",
        "DecodingFromURLQZR(s as string, options as integer) as string",
        "EncodingToQuotedPrintableQZR(s as string) as string",
        "EncodingToQuotedPrintableQZR(s as string, LineLen as integer) as string",
        "DecodingFromQuotedPrintableQZR(s as string) as string",
        "HexstringQZR(input as string, hexlen as integer, linelen as integer, linestart as string, "
        "lineend as string, spacer as string,filler as string) as string",
        "EncodingToISO8859QZR(s as string) as string",
        "DecodingFromISO8859QZR(s as string) as string",
        "EncodingToCP1252QZR(s as string) as string",
        "DecodingFromCP1252QZR(s as string) as string",
        "EncodingToHexQZR(s as string) as string",
        "DecodingFromHexQZR(s as string) as string",
        "ReplaceNonPrintableCharactersQZR(s as string, replacevalue as integer=46) as string",
        "IsASCIIStringQZR(s as string) as boolean",
        "IsASCIIStringQZR(s as string, mode as integer) as boolean",
        "RemoveHTMLTagsQZR(AsciiTextWithTags as string) as string",
        "RemoveHTMLTagsWithQZR(AsciiTextWithTags as string, Replacement as string) as string",
        "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string, e as string, f as string) as string",
        "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string, e as string) as string",
        "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string) as string",
        "ConcatBinaryStringsQZR(a as string, b as string, c as string) as string",
        "ConcatBinaryStringsQZR(a as string, b as string) as string",
};

// The whole declaration is needed to pick the method, because five overloads share this name. It
// must stay equal, character for character, to the last string of kTextToolsDeclarations.
constexpr const char* kConcatTwo = "ConcatBinaryStringsQZR(a as string, b as string) as string";

// Loads the plug-in into a host that offers its services and compares the log of registrations,
// the list of methods and the table above, position by position.
TEST(TextToolsRegistration, RegistersVersionNineThenItsThirtyEightMethodsInTableOrder) {
    SimHost host;
    const testhost::LoadResult loaded = host.LoadPlugin("TextToolsPlugin");
    ASSERT_TRUE(loaded.loaded) << loaded.report;
    EXPECT_TRUE(loaded.clean) << loaded.report;

    EXPECT_EQ(host.RegisteredVersions(), std::vector<std::int32_t>{9});
    EXPECT_TRUE(host.ClassExtensions().empty());
    const std::vector<testhost::RegistrationEvent>& log = host.RegistrationLog();
    // One version and 38 methods make 39 events, so nothing else was registered. This and the size
    // check below are ASSERT because the code after them indexes into both lists.
    ASSERT_EQ(log.size(), 1 + kTextToolsDeclarations.size());
    EXPECT_EQ(log[0].kind, RegistrationKind::Version);

    const std::vector<testhost::RegisteredMethod>& methods = host.Methods();
    ASSERT_EQ(methods.size(), kTextToolsDeclarations.size());
    for (std::size_t i = 0; i < methods.size(); ++i) {
        SCOPED_TRACE("method " + std::to_string(i));
        EXPECT_EQ(log[1 + i].kind, RegistrationKind::Method);
        // The version is event 0, so method i is event 1 + i. That the event carries the index i
        // shows that the log and the list of methods have the same order.
        EXPECT_EQ(log[1 + i].index, i);
        EXPECT_EQ(methods[i].declaration, kTextToolsDeclarations[i]);
        EXPECT_EQ(methods[i].flags, 4u);
        EXPECT_EQ(methods[i].secondEntry, nullptr);
        EXPECT_TRUE(loaded.library->Contains(methods[i].function));
        // One static array of consecutive records, handed over one by one.
        EXPECT_TRUE(loaded.library->Contains(methods[i].record));
        if (i > 0) {
            // The pointers are cast to const char* so that the difference is in bytes. It must be
            // exactly the size of one record, which holds only if the records lie side by side and
            // are registered in the order of the array.
            EXPECT_EQ(static_cast<const char*>(methods[i].record) - static_cast<const char*>(methods[i - 1].record),
                      static_cast<std::ptrdiff_t>(sizeof(hostabi::MethodDefinition)));
        }
    }
}

// The resolver mode has to be set before LoadPlugin, because the plug-in registers itself while it
// is being loaded.
TEST(TextToolsRegistration, HostWithOnlyRegisterPluginVersionGetsTheVersionAndNothingElse) {
    SimHost host;
    host.SetResolverMode(testhost::ResolverMode::OnlyRegisterPluginVersion);
    const testhost::LoadResult loaded = host.LoadPlugin("TextToolsPlugin");
    ASSERT_TRUE(loaded.loaded) << loaded.report;
    EXPECT_TRUE(loaded.clean) << loaded.report;
    EXPECT_EQ(host.RegisteredVersions(), std::vector<std::int32_t>{9});
    EXPECT_TRUE(host.Methods().empty());
    EXPECT_TRUE(host.ClassExtensions().empty());
    EXPECT_EQ(host.RequestCount("RegisterPluginVersion"), 1);
    // An absent service is not remembered as absent: every registration asks again.
    EXPECT_EQ(host.RequestCount("PluginRegisterMethod"), static_cast<int>(kTextToolsDeclarations.size()));
}

// Differs from the test above in that even the version cannot be registered. The load must still
// succeed and be reported clean.
TEST(TextToolsRegistration, HostWithoutAnyServiceIsNeverCalledThroughNull) {
    SimHost host;
    host.SetResolverMode(testhost::ResolverMode::NoServices);
    const testhost::LoadResult loaded = host.LoadPlugin("TextToolsPlugin");
    ASSERT_TRUE(loaded.loaded) << loaded.report;
    EXPECT_TRUE(loaded.clean) << loaded.report;
    EXPECT_TRUE(host.RegisteredVersions().empty());
    EXPECT_TRUE(host.Methods().empty());
    // The plug-in did try to register its version, once, and did not ask again after finding no
    // service.
    EXPECT_EQ(host.RequestCount("RegisterPluginVersion"), 1);
}

// Calls the two-string concatenation twice with REALBuildString withheld and twice with it
// provided. The request count runs on through all four calls, so it shows at which of them the
// plug-in asked the host.
TEST(TextToolsLazyResolution, MissingServiceIsAskedForAtEveryCallUntilFoundThenNeverAgain) {
    SimHost host;
    ASSERT_TRUE(host.LoadPlugin("TextToolsPlugin").clean);
    hostabi::HostString* a = host.NewString("ab", hostabi::TextEncodingUTF8);
    hostabi::HostString* b = host.NewString("cd", hostabi::TextEncodingUTF8);
    host.Withhold("REALBuildString");
    // Clears the requests made while loading, so that the counts below come from the four calls
    // alone.
    host.ResetRequestCounts();

    for (int call = 1; call <= 2; ++call) {
        const testhost::CallResult r = host.Call(kConcatTwo, {a, b});
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(r.string, nullptr) << "without REALBuildString there is no result";
        // Rises with each call, to 1 and then 2, as the plug-in has nothing to keep while the
        // service is missing.
        EXPECT_EQ(host.RequestCount("REALBuildString"), call);
    }

    host.Provide("REALBuildString");
    for (int call = 1; call <= 2; ++call) {
        const testhost::CallResult r = host.Call(kConcatTwo, {a, b}, {.encoding = hostabi::TextEncodingNone});
        EXPECT_TRUE(r.clean) << r.report;
        ASSERT_NE(r.string, nullptr);
        EXPECT_EQ(host.Bytes(r.string), "abcd");
        // Two requests that found nothing and one that succeeded make 3. The number is the same
        // after the second call of this loop, which shows that the plug-in kept what it had found.
        EXPECT_EQ(host.RequestCount("REALBuildString"), 3) << "found at the first call after it was provided";
        // This service was never withheld, so a single request covers all the calls since the
        // counts were reset.
        EXPECT_EQ(host.RequestCount("REALSetStringEncoding"), 1);
    }
    // Has to come before the count: until then the strings the test created are alive as well.
    // What is still counted afterwards was left behind by the calls.
    host.ReleaseTestReferences();
    EXPECT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();
}

// Each load is a fresh instance: the services one instance resolved are not known to the next.
TEST(TextToolsLazyResolution, EveryLoadStartsWithNoServiceResolved) {
    // The host is made inside the loop, so each turn has a new host and a new load. Had the second
    // load kept the service found by the first, it would ask for nothing and its request count
    // would be 0 instead of 1.
    for (int load = 0; load < 2; ++load) {
        SimHost host;
        ASSERT_TRUE(host.LoadPlugin("TextToolsPlugin").clean);
        hostabi::HostString* a = host.NewString("x");
        // The same string is passed for both parameters, so the result "xx" also shows that the
        // method copes with arguments that are one and the same object.
        const testhost::CallResult r = host.Call(kConcatTwo, {a, a});
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(host.Bytes(r.string), "xx");
        EXPECT_EQ(host.RequestCount("REALBuildString"), 1) << "load " << load;
        host.ReleaseTestReferences();
    }
}

}  // namespace
