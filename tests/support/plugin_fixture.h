// A GoogleTest fixture around the simulated host: a fresh host with one plug-in loaded for every test.
// The test's objects (strings, pictures, memory blocks, arrays, call results) are released when it
// ends; any object still alive then is a leak and fails the test, as does a violation reported outside a
// call (a picture freed with its description locked or a canary changed, for one).
//
//   class ProbeTest : public qzrtest::PluginFixture {
//     protected:
//       ProbeTest() : PluginFixture("ProbePlugin") {}
//   };
//   TEST_F(ProbeTest, ...) {
//       testhost::CallResult r = host.Call("ProbeReturnSharedQZR(s as string) as string", {Text("abc")});
//       EXPECT_TRUE(r.clean) << r.report;
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testhost/sim_host.h"

namespace qzrtest {

class PluginFixture : public ::testing::Test {
  protected:
    explicit PluginFixture(std::string plugin, testhost::Options options = {})
        : host(options), plugin_(std::move(plugin)) {}

    void SetUp() override {
        const testhost::LoadResult loaded = host.LoadPlugin(plugin_);
        ASSERT_TRUE(loaded.loaded) << loaded.report;
        ASSERT_TRUE(loaded.clean) << loaded.report;
    }

    void TearDown() override {
        host.ReleaseTestReferences();
        EXPECT_EQ(host.LiveObjectCount(), 0u) << "left alive:\n" << host.DescribeLiveObjects();
        for (const std::string& violation : host.TakeViolations()) ADD_FAILURE() << violation;
    }

    // A new string held by the test; UTF-8 unless told otherwise.
    hostabi::HostString* Text(std::string_view bytes, std::uint32_t encoding = hostabi::TextEncodingUTF8) {
        return host.NewString(bytes, encoding);
    }
    // Raw bytes (TextEncodingNone).
    hostabi::HostString* Raw(std::string_view bytes) { return host.NewString(bytes, hostabi::TextEncodingNone); }
    // UTF-8 text converted to `encoding` by the host's own engine.
    hostabi::HostString* Encoded(std::string_view utf8, std::uint32_t encoding) {
        const std::optional<std::string> bytes = host.Convert(utf8, hostabi::TextEncodingUTF8, encoding);
        EXPECT_TRUE(bytes.has_value());
        return host.NewString(bytes.value_or(std::string()), encoding);
    }

    // A new picture held by the test: PictureSpec and the colours of each depth are in testhost/pictures.h.
    void* Picture(const testhost::PictureSpec& spec, const std::vector<std::uint32_t>& colors = {}) {
        void* picture = host.NewPicture(spec, colors);
        EXPECT_NE(picture, nullptr) << "a picture the host cannot make";
        return picture;
    }
    // A new memory block with a copy of `bytes`, or of `size` zero bytes, held by the test.
    void* Block(std::string_view bytes) { return host.NewMemoryBlock(bytes); }
    void* Block(std::size_t size) { return host.NewMemoryBlock(std::string(size, '\0')); }
    // A new integer array held by the test.
    void* Array(std::vector<std::int32_t> values) { return host.NewIntegerArray(std::move(values)); }

    testhost::SimHost host;

  private:
    std::string plugin_;
};

}  // namespace qzrtest
