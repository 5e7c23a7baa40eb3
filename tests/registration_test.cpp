// How a plug-in binds to the host, seen from the host's side with the real TextToolsPlugin: what it
// registers and in which order, how it copes with a host that lacks services, and that it resolves each
// service lazily, once found never again.
#include <gtest/gtest.h>

#include <string>

#include "testhost/sim_host.h"
#include "tests/support/declarations.h"

namespace {

using testhost::RegistrationKind;
using testhost::SimHost;

using declarations::texttools::kConcat2;
using declarations::texttools::kMethods;

// The registered methods are compared with kMethods position by position, so adding or moving a
// method means changing that list at the same place. The flags and the null second entry are
// expected alike for all 38.
TEST(TextToolsRegistration, RegistersVersionNineThenItsThirtyEightMethodsInTableOrder) {
    SimHost host;
    const testhost::LoadResult loaded = host.LoadPlugin("TextToolsPlugin");
    ASSERT_TRUE(loaded.loaded) << loaded.report;
    EXPECT_TRUE(loaded.clean) << loaded.report;

    EXPECT_EQ(host.RegisteredVersions(), std::vector<std::int32_t>{9});
    EXPECT_TRUE(host.ClassExtensions().empty());
    const std::vector<testhost::RegistrationEvent>& log = host.RegistrationLog();
    // One version event and 38 methods make 39 entries. The size is asserted rather than expected
    // because the loop below indexes up to log[38].
    ASSERT_EQ(log.size(), 1 + kMethods.size());
    EXPECT_EQ(log[0].kind, RegistrationKind::Version);

    const std::vector<testhost::RegisteredMethod>& methods = host.Methods();
    ASSERT_EQ(methods.size(), kMethods.size());
    for (std::size_t i = 0; i < methods.size(); ++i) {
        SCOPED_TRACE("method " + std::to_string(i));
        EXPECT_EQ(log[1 + i].kind, RegistrationKind::Method);
        EXPECT_EQ(log[1 + i].index, i);
        EXPECT_EQ(methods[i].declaration, kMethods[i]);
        EXPECT_EQ(methods[i].flags, 4u);
        EXPECT_EQ(methods[i].secondEntry, nullptr);
        EXPECT_TRUE(loaded.library->Contains(methods[i].function));
        // One static array of consecutive records, handed over one by one.
        EXPECT_TRUE(loaded.library->Contains(methods[i].record));
        // Subtracting as char pointers gives a distance in bytes, which equals the record size
        // only when each record directly follows the one before it. The first record has no
        // predecessor to measure from.
        if (i > 0) {
            EXPECT_EQ(static_cast<const char*>(methods[i].record) - static_cast<const char*>(methods[i - 1].record),
                      static_cast<std::ptrdiff_t>(sizeof(hostabi::MethodDefinition)));
        }
    }
}

TEST(TextToolsRegistration, HostWithOnlyRegisterPluginVersionGetsTheVersionAndNothingElse) {
    SimHost host;
    // The mode has to be set before loading, because the plug-in asks for its services and
    // registers while it is being loaded.
    host.SetResolverMode(testhost::ResolverMode::OnlyRegisterPluginVersion);
    const testhost::LoadResult loaded = host.LoadPlugin("TextToolsPlugin");
    ASSERT_TRUE(loaded.loaded) << loaded.report;
    EXPECT_TRUE(loaded.clean) << loaded.report;
    EXPECT_EQ(host.RegisteredVersions(), std::vector<std::int32_t>{9});
    EXPECT_TRUE(host.Methods().empty());
    EXPECT_TRUE(host.ClassExtensions().empty());
    EXPECT_EQ(host.RequestCount("RegisterPluginVersion"), 1);
    // An absent service is not remembered as absent: every registration asks again.
    EXPECT_EQ(host.RequestCount("PluginRegisterMethod"), static_cast<int>(kMethods.size()));
}

TEST(TextToolsRegistration, HostWithoutAnyServiceIsNeverCalledThroughNull) {
    SimHost host;
    host.SetResolverMode(testhost::ResolverMode::NoServices);
    const testhost::LoadResult loaded = host.LoadPlugin("TextToolsPlugin");
    ASSERT_TRUE(loaded.loaded) << loaded.report;
    EXPECT_TRUE(loaded.clean) << loaded.report;
    EXPECT_TRUE(host.RegisteredVersions().empty());
    EXPECT_TRUE(host.Methods().empty());
    // The one request shows that the plug-in did ask for the service and got nothing. Without this
    // check, the empty lists above would also fit a plug-in that had not tried to register.
    EXPECT_EQ(host.RequestCount("RegisterPluginVersion"), 1);
}

TEST(TextToolsLazyResolution, MissingServiceIsAskedForAtEveryCallUntilFoundThenNeverAgain) {
    SimHost host;
    ASSERT_TRUE(host.LoadPlugin("TextToolsPlugin").clean);
    hostabi::HostString* a = host.NewString("ab", hostabi::TextEncodingUTF8);
    hostabi::HostString* b = host.NewString("cd", hostabi::TextEncodingUTF8);
    // The service is withheld only after loading, so registration ran with the full set. The
    // counts are then cleared so that the numbers below come from the calls alone.
    host.Withhold("REALBuildString");
    host.ResetRequestCounts();

    for (int call = 1; call <= 2; ++call) {
        const testhost::CallResult r = host.Call(kConcat2, {a, b});
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(r.string, nullptr) << "without REALBuildString there is no result";
        // A failed lookup leaves nothing behind, so the count follows the loop: 1 after the first
        // call, 2 after the second.
        EXPECT_EQ(host.RequestCount("REALBuildString"), call);
    }

    host.Provide("REALBuildString");
    for (int call = 1; call <= 2; ++call) {
        const testhost::CallResult r = host.Call(kConcat2, {a, b}, {.encoding = hostabi::TextEncodingNone});
        EXPECT_TRUE(r.clean) << r.report;
        ASSERT_NE(r.string, nullptr);
        EXPECT_EQ(host.Bytes(r.string), "abcd");
        // Two failed requests and one successful one make 3, and the second pass must still read
        // 3. The encoding service likewise stays at 1 over both passes.
        EXPECT_EQ(host.RequestCount("REALBuildString"), 3) << "found at the first call after it was provided";
        EXPECT_EQ(host.RequestCount("REALSetStringEncoding"), 1);
    }
    // The strings the test still holds would count as live objects, so they are released before
    // the count is taken.
    host.ReleaseTestReferences();
    EXPECT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();
}

// Each load is a fresh instance: the services one instance resolved are not known to the next.
TEST(TextToolsLazyResolution, EveryLoadStartsWithNoServiceResolved) {
    for (int load = 0; load < 2; ++load) {
        SimHost host;
        ASSERT_TRUE(host.LoadPlugin("TextToolsPlugin").clean);
        hostabi::HostString* a = host.NewString("x");
        // The same object is passed as both operands, so x joined to itself gives xx.
        const testhost::CallResult r = host.Call(kConcat2, {a, a});
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(host.Bytes(r.string), "xx");
        // If the second load kept what the first had resolved, it would need no request and this
        // count would be 0.
        EXPECT_EQ(host.RequestCount("REALBuildString"), 1) << "load " << load;
        host.ReleaseTestReferences();
    }
}

}  // namespace
