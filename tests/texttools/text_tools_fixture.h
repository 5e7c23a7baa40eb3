// A fresh TextToolsPlugin in a fresh simulated host for every test, with every call checked for
// leaked references and damaged host memory, and every string the test made released at the end.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/declarations.h"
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

    // The bytes of a string result, which must carry `encoding`; nothing for nil.
    std::optional<std::string> Result(std::string_view declaration, std::vector<testhost::Arg> args,
                                      std::uint32_t encoding) {
        const testhost::CallResult r = Call(declaration, std::move(args), {.encoding = encoding});
        if (r.string == nullptr) return std::nullopt;
        return host.Bytes(r.string);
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

// `size` bytes of every value, the same for the same generator state.
inline std::string RandomBytes(std::size_t size, std::mt19937& random) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}
