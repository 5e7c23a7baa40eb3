// BuildResultString against the simulated host's string services: the one place where string results
// are made, linked here with the host binding on its own. The service caches live as long as this
// process, so hosts that lack a service are tested through the loaded plug-in instead.
#include <gtest/gtest.h>

#include <string>

#include "host/abi.h"
#include "host/registration.h"
#include "host/services.h"
#include "testhost/sim_host.h"
#include "texttools/host_text.h"

void host::PluginEntry() {}

namespace {

using texttools::BuildResultString;

class ResultStringTest : public ::testing::Test {
  protected:
    void SetUp() override { host::SetResolver(testhost::SimHost::Resolver()); }
    void TearDown() override {
        host.ReleaseTestReferences();
        EXPECT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();
        // The services were called directly, outside any call of the host's: what they reported waits here
        // (a temporary string released twice, a string that is not one).
        for (const std::string& violation : host.TakeViolations()) ADD_FAILURE() << violation;
    }

    // The result must be the only live string, with one reference, which the test then takes over.
    void ExpectSoleResult(hostabi::HostString* result, std::string_view bytes, std::uint32_t encoding) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(host.LiveObjectCount(), 1u) << host.DescribeLiveObjects();
        EXPECT_EQ(host.RefCount(result), 1);
        EXPECT_EQ(host.Bytes(result), bytes);
        EXPECT_EQ(host.EncodingOf(result), encoding);
        host::REALUnlockString(result);
    }

    testhost::SimHost host;
};

TEST_F(ResultStringTest, TagsTheBytesWithTheEncoding) {
    for (std::uint32_t encoding : {hostabi::TextEncodingNone, hostabi::TextEncodingASCII, hostabi::TextEncodingUTF8,
                                   hostabi::TextEncodingUTF32, hostabi::TextEncodingMacRoman}) {
        SCOPED_TRACE(encoding);
        const char bytes[] = "a\0b";
        ExpectSoleResult(BuildResultString(bytes, 3, encoding), std::string_view(bytes, 3), encoding);
    }
}

TEST_F(ResultStringTest, Utf16ReachesTheHostAsUtf8) {
    const char utf16[] =
        "G\0r\0\xfc\0\xdf\0"
        "e\0\xac\x20";  // "Grüße€"
    ExpectSoleResult(BuildResultString(utf16, 12, hostabi::TextEncodingUTF16), "Grüße€", hostabi::TextEncodingUTF8);
}

TEST_F(ResultStringTest, OddUtf16CountIsRaisedToWholeUnits) {
    const char utf16[] = "A\0B\0";  // the spare byte after the odd count completes the last unit
    ExpectSoleResult(BuildResultString(utf16, 3, hostabi::TextEncodingUTF16), "AB", hostabi::TextEncodingUTF8);
}

TEST_F(ResultStringTest, NoBytesGiveNil) {
    EXPECT_EQ(BuildResultString(nullptr, 5, hostabi::TextEncodingNone), nullptr);
    EXPECT_EQ(BuildResultString("abc", 0, hostabi::TextEncodingNone), nullptr);
    EXPECT_EQ(BuildResultString("a\0", 0, hostabi::TextEncodingUTF16), nullptr);
    EXPECT_EQ(host.LiveObjectCount(), 0u);
}

TEST_F(ResultStringTest, CountsBeyondAHostStringGiveNil) {
    // Never read: the size alone rules the text out. An odd UTF-16 count of INT32_MAX is raised past it.
    const char byte = 'x';
    EXPECT_EQ(BuildResultString(&byte, std::size_t{INT32_MAX} + 1, hostabi::TextEncodingNone), nullptr);
    EXPECT_EQ(BuildResultString(&byte, INT32_MAX, hostabi::TextEncodingUTF16), nullptr);
    EXPECT_EQ(host.LiveObjectCount(), 0u);
}

TEST_F(ResultStringTest, ReadTextOfNilOrADamagedLengthIsEmpty) {
    const unsigned char storage[] = "?abc";  // the text starts one byte after `storage`
    struct Case {
        const char* what;
        hostabi::HostString record;
        std::size_t size;
    };
    const Case cases[] = {
        {"a sound record", {0, storage, 0, 3}, 3},
        {"a negative length", {0, storage, 0, -5}, 0},
        {"the most negative length", {0, storage, 0, INT32_MIN}, 0},
        {"no storage", {0, nullptr, 0, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const texttools::ByteText text = texttools::ReadText(&c.record);
        EXPECT_EQ(text.size, c.size);
        ASSERT_NE(text.data, nullptr);
        EXPECT_EQ(text.data[text.size], '\0');  // every text is followed by its zero byte
    }
    EXPECT_EQ(texttools::ReadText(nullptr).size, 0u);
}

}  // namespace
