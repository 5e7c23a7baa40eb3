// Class extensions as the host receives them, through ProbePlugin (globals, a Picture extension of six
// methods, one more global): the method table's form follows the host's version, and a host without
// the class-extension service still gets every global method.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "testhost/sim_host.h"

namespace {

using testhost::RegistrationKind;
using testhost::SimHost;

constexpr std::size_t kPictureMethodCount = 6;
constexpr const char* kAfterClass = "ProbeAfterClassQZR() as integer";

// A method as it looks from any instance of the library: addresses as offsets into the image.
struct PortableMethod {
    std::uintptr_t function;
    std::optional<std::uintptr_t> secondEntry;  // nothing for null
    std::uintptr_t declarationAddress;
    std::string declaration;
    bool operator==(const PortableMethod&) const = default;
};

PortableMethod Portable(const testhost::PluginLibrary& library, const testhost::RegisteredMethod& method) {
    return {library.Offset(method.function),
            method.secondEntry != nullptr ? std::optional(library.Offset(method.secondEntry)) : std::nullopt,
            library.Offset(method.declarationAddress), method.declaration};
}

// The Picture methods as a host of version 7 receives them: the plug-in's own 16-byte records.
std::vector<PortableMethod> ReferencePictureMethods() {
    SimHost host;
    host.SetHostVersion(7.0);
    const testhost::LoadResult loaded = host.LoadPlugin("ProbePlugin");
    EXPECT_TRUE(loaded.clean) << loaded.report;
    std::vector<PortableMethod> methods;
    if (host.ClassExtensions().size() != 1) return methods;
    for (const testhost::RegisteredMethod& method : host.ClassExtensions()[0].methods) {
        methods.push_back(Portable(*loaded.library, method));
    }
    return methods;
}

struct VersionCase {
    const char* name;
    std::optional<double> hostVersion;  // nothing: the host has no REALGetRBVersion
    bool legacyTable;
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class ClassExtensionVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ClassExtensionVersions, TableFormFollowsTheHostVersion) {
    const VersionCase& c = GetParam();
    const std::vector<PortableMethod> reference = ReferencePictureMethods();
    ASSERT_EQ(reference.size(), kPictureMethodCount);

    SimHost host;
    host.SetHostVersion(c.hostVersion);
    const testhost::LoadResult loaded = host.LoadPlugin("ProbePlugin");
    ASSERT_TRUE(loaded.loaded) << loaded.report;
    EXPECT_TRUE(loaded.clean) << loaded.report;

    ASSERT_EQ(host.ClassExtensions().size(), 1u);
    const testhost::RegisteredClass& extension = host.ClassExtensions()[0];
    EXPECT_EQ(extension.className, "Picture");
    EXPECT_EQ(extension.words[0], 9u);
    EXPECT_EQ(extension.words[10], kPictureMethodCount) << "the count is never changed";
    for (std::size_t word : {2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
        EXPECT_EQ(extension.words[word], 0u) << "word " << word;
    }
    ASSERT_EQ(extension.legacyTable, c.legacyTable);
    // The plug-in's own table is static data of the library; a converted one was allocated for the host.
    EXPECT_EQ(loaded.library->Contains(extension.methodTable), !c.legacyTable);

    ASSERT_EQ(extension.methods.size(), kPictureMethodCount);
    for (std::size_t i = 0; i < kPictureMethodCount; ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(Portable(*loaded.library, extension.methods[i]), reference[i]);
        if (c.legacyTable) {
            EXPECT_FALSE(extension.methods[i].flags.has_value());
        } else {
            EXPECT_EQ(extension.methods[i].flags, 0u);
        }
    }

    // Read in either form, the records lead to working methods, which receive the instance first.
    const testhost::CallResult scaled =
        host.CallMethod("Picture", nullptr, "ProbeScaledQZR(x as integer) as integer", {20});
    EXPECT_TRUE(scaled.clean) << scaled.report;
    EXPECT_EQ(scaled.integer, 40);
}

INSTANTIATE_TEST_SUITE_P(HostVersions, ClassExtensionVersions,
                         ::testing::Values(VersionCase{"below_5_9", 5.8, true}, VersionCase{"exactly_5_9", 5.9, false},
                                           VersionCase{"newer", 2012.0, false},
                                           VersionCase{"nan", std::numeric_limits<double>::quiet_NaN(), false},
                                           VersionCase{"no_version_service", std::nullopt, true}),
                         [](const ::testing::TestParamInfo<VersionCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(ClassExtensionOrder, GlobalsBeforeTheExtensionAndAfterItAreRegisteredInPlace) {
    SimHost host;
    const testhost::LoadResult loaded = host.LoadPlugin("ProbePlugin");
    ASSERT_TRUE(loaded.clean) << loaded.report;
    const std::vector<testhost::RegistrationEvent>& log = host.RegistrationLog();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front().kind, RegistrationKind::Version);
    EXPECT_EQ(log[log.size() - 2].kind, RegistrationKind::ClassExtension);
    EXPECT_EQ(log.back().kind, RegistrationKind::Method);
    EXPECT_EQ(host.Methods()[log.back().index].declaration, kAfterClass);
    for (std::size_t i = 1; i + 2 < log.size(); ++i) EXPECT_EQ(log[i].kind, RegistrationKind::Method) << i;
}

TEST(ClassExtensionOrder, WithoutTheClassServiceNothingOfTheClassIsRegisteredAndTheEntryGoesOn) {
    for (std::optional<double> version : {std::optional<double>(5.8), std::optional<double>(7.0)}) {
        SimHost host;
        host.SetHostVersion(version);
        host.Withhold("PluginRegisterClassExtension");
        const testhost::LoadResult loaded = host.LoadPlugin("ProbePlugin");
        ASSERT_TRUE(loaded.loaded) << loaded.report;
        EXPECT_TRUE(loaded.clean) << loaded.report;
        EXPECT_TRUE(host.ClassExtensions().empty());
        EXPECT_EQ(host.RequestCount("PluginRegisterClassExtension"), 1);
        ASSERT_FALSE(host.Methods().empty());
        EXPECT_EQ(host.Methods().back().declaration, kAfterClass);
        const testhost::CallResult after = host.Call(kAfterClass);
        EXPECT_TRUE(after.clean) << after.report;
        EXPECT_EQ(after.integer, 42);
    }
}

}  // namespace
