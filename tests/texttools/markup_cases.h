// A table row for a string method of one string argument: what goes in, what must come out.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tests/texttools/text_tools_fixture.h"

struct StringCase {
    const char* what;
    std::optional<std::string_view> input;     // nothing: nil
    std::optional<std::string_view> expected;  // nothing: a nil result
    std::uint32_t inputEncoding = hostabi::TextEncodingUTF8;
};

class MarkupTest : public TextToolsTest {
  protected:
    // The bytes of the method's result, which must carry `encoding`; nothing for nil.
    std::optional<std::string> Result(std::string_view declaration, std::vector<testhost::Arg> args,
                                      std::uint32_t encoding) {
        const testhost::CallResult r = Call(declaration, std::move(args), {.encoding = encoding});
        if (r.string == nullptr) return std::nullopt;
        EXPECT_EQ(host.EncodingOf(r.string), encoding);
        return host.Bytes(r.string);
    }

    void ExpectCases(std::string_view declaration, std::span<const StringCase> cases, std::uint32_t resultEncoding) {
        for (const StringCase& c : cases) {
            SCOPED_TRACE(c.what);
            hostabi::HostString* input = c.input ? Text(*c.input, c.inputEncoding) : nullptr;
            const std::optional<std::string> result = Result(declaration, {input}, resultEncoding);
            if (c.expected) {
                EXPECT_EQ(result, std::string(*c.expected));
            } else {
                EXPECT_EQ(result, std::nullopt);
            }
        }
    }
};
