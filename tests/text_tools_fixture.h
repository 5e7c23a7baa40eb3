// A fresh TextToolsPlugin in a fresh simulated host for every test, with every call checked for
// leaked references and damaged host memory, and every string the test made released at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/plugin_fixture.h"

class TextToolsTest : public qzrtest::PluginFixture {
  protected:
    TextToolsTest() : PluginFixture("TextToolsPlugin") {}

    // A call that must be clean: every reference the plug-in took released, nothing else left alive.
    testhost::CallResult Call(std::string_view declaration, std::vector<testhost::Arg> args,
                              testhost::Expect expect = {}) {
        testhost::CallResult result = host.Call(declaration, std::move(args), expect);
        EXPECT_TRUE(result.clean) << declaration << "\n" << result.report;
        return result;
    }
};

using namespace std::string_view_literals;

// The bytes of UTF-16 code units, little-endian, as a host string of TextEncodingUTF16 holds them.
inline std::string Utf16(std::u16string_view units) {
    std::string bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}
