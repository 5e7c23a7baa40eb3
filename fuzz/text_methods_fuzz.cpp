// Every string method of TextToolsPlugin on arbitrary arguments, through the simulated host with all of
// its checks: a call must end clean (no reference left or dropped twice, no byte written outside a
// string, nothing released that the plug-in did not own), and the coders that have an inverse must give
// their input back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/host_arguments.h"
#include "host/abi.h"
#include "tests/support/declarations.h"

namespace fuzz {

namespace {

using namespace declarations::texttools;

constexpr std::uint32_t kEncodings[] = {
    hostabi::TextEncodingNone,  hostabi::TextEncodingUTF8,          hostabi::TextEncodingASCII,
    hostabi::TextEncodingUTF16, hostabi::TextEncodingWindowsLatin1, hostabi::TextEncodingMacRoman,
};

// A string argument: nil now and then, otherwise bytes with an encoding tag (whole units for UTF-16).
testhost::Arg StringArgument(testhost::SimHost& host, FuzzInput& input) {
    const std::uint8_t how = input.Byte();
    if (how % 16 == 0) return testhost::Arg(nullptr);
    std::string bytes = input.Bytes();
    const std::uint32_t encoding = kEncodings[how / 16 % std::size(kEncodings)];
    if (encoding == hostabi::TextEncodingUTF16 && bytes.size() % 2 != 0) bytes.pop_back();
    return testhost::Arg(host.NewString(bytes, encoding));
}

// Calls `declaration` and insists that it ended clean; its string result, if any.
std::optional<std::string> CallClean(testhost::SimHost& host, std::string_view declaration,
                                     std::vector<testhost::Arg> args) {
    const testhost::CallResult result = host.Call(declaration, std::move(args));
    ExpectClean(result, std::string(declaration));
    if (result.string == nullptr) return std::nullopt;
    return host.Bytes(result.string);
}

std::vector<testhost::Arg> Arguments(testhost::SimHost& host, FuzzInput& input,
                                     const testhost::RegisteredMethod& method) {
    std::vector<testhost::Arg> args;
    for (const testhost::Parameter& parameter : method.parsed->parameters) {
        switch (parameter.type) {
            case testhost::ValueType::String: args.push_back(StringArgument(host, input)); break;
            case testhost::ValueType::Boolean: args.emplace_back((input.Byte() & 1) != 0); break;
            default: args.emplace_back(input.Integer()); break;
        }
    }
    return args;
}

// Every line break (CR LF, LF CR, a lone CR or LF) as one LF: what quoted-printable gives back.
std::string BreaksAsLf(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        if (i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n') && bytes[i + 1] != c) ++i;
        out += '\n';
    }
    return out;
}

void RoundTrip(testhost::SimHost& host, FuzzInput& input) {
    const std::uint8_t which = input.Byte() % 4;
    const std::string bytes = input.Rest();
    if (bytes.empty()) return;  // an empty result is nil, which no decoder takes back
    auto string = [&](std::uint32_t encoding = hostabi::TextEncodingNone) { return host.NewString(bytes, encoding); };
    auto expect = [&](const std::optional<std::string>& back, const std::string& wanted, const char* coder) {
        if (back != wanted) Fail(std::string(coder) + " did not give its input back", back ? *back : "(nil)");
    };
    switch (which) {
        case 0: {
            const std::optional<std::string> hex = CallClean(host, kToHex, {string()});
            if (!hex) Fail("EncodingToHexQZR gave nil");
            expect(CallClean(host, kFromHex, {host.NewString(*hex)}), bytes, "hex");
            break;
        }
        case 1: {
            for (std::int32_t option : {0, 1}) {
                const std::optional<std::string> url = CallClean(host, kToUrlWith, {string(), option});
                if (!url) Fail("EncodingToURLQZR gave nil");
                expect(CallClean(host, kFromUrlWith, {host.NewString(*url), option}), bytes, "URL escapes");
            }
            break;
        }
        case 2: {
            const std::int32_t lineLength = 5 + static_cast<std::int32_t>(bytes[0] & 0x7F);
            const std::optional<std::string> qp = CallClean(host, kToQpWith, {string(), lineLength});
            if (!qp) Fail("EncodingToQuotedPrintableQZR gave nil");
            const std::string wanted = BreaksAsLf(bytes);
            const std::optional<std::string> back = CallClean(host, kFromQp, {host.NewString(*qp)});
            if (back.value_or("") != wanted)
                Fail("quoted-printable did not give its input back", back.value_or("(nil)"));
            break;
        }
        default: {
            // Character references over text that is UTF-8 (which the host's conversion gives back unchanged;
            // it replaces what is not).
            const std::optional<std::string> units =
                testhost::SimHost::Convert(bytes, hostabi::TextEncodingUTF8, hostabi::TextEncodingUTF16);
            if (!units ||
                testhost::SimHost::Convert(*units, hostabi::TextEncodingUTF16, hostabi::TextEncodingUTF8) != bytes) {
                return;
            }
            const std::optional<std::string> html = CallClean(host, kToHtml, {string(hostabi::TextEncodingUTF8)});
            if (!html) Fail("EncodingToHTMLQZR gave nil");
            expect(CallClean(host, kFromHtml, {host.NewString(*html, hostabi::TextEncodingUTF8)}), bytes,
                   "character references");
            break;
        }
    }
}

// The checked-in corpus: every method with a first string of a few KiB (UTF-8, then UTF-16), short
// strings after it and small integers, and each round trip over such a text.
std::vector<std::string> Seeds() {
    constexpr std::size_t kTextBytes = 3000;  // four SIMD rounds and more; see scripts/fuzz.sh for the limit
    const testhost::SimHost& host = HostWith("TextToolsPlugin");
    std::vector<std::string> seeds =
        SeedsOfEveryMethod(host, "\x01", 2, [&](SeedWriter& seed, const AnyMethod& method, int number) {
            bool first = true;
            for (const testhost::Parameter& parameter : method.second->parsed->parameters) {
                switch (parameter.type) {
                    case testhost::ValueType::String:
                        // UTF-8 (kEncodings[1]) or UTF-16 (kEncodings[3]); the bytes of the first string
                        // are an even number for UTF-16.
                        seed.Byte(number == 0 ? 16 * 1 + 1 : 16 * 3 + 1);
                        seed.Bytes(first         ? MixedText(number == 0 ? kTextBytes : kTextBytes / 2)
                                   : number == 0 ? "a"
                                                 : std::string("<\0b\0", 4));
                        first = false;
                        break;
                    case testhost::ValueType::Boolean: seed.Byte(static_cast<std::uint8_t>(number == 0)); break;
                    default: seed.SmallInteger(number == 0 ? 16 : 76); break;
                }
            }
        });
    for (std::uint8_t coder = 0; coder < 4; ++coder) {
        SeedWriter seed;
        seed.Byte(0);
        seed.Byte(coder);
        seed.Rest(MixedText(kTextBytes));
        seeds.push_back(seed.bytes());
    }
    return seeds;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSeedsIfAsked(fuzz::Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testhost::SimHost& host = fuzz::HostWith("TextToolsPlugin");
    fuzz::FuzzInput input(data, size);
    if (input.Byte() % 4 == 0) {
        fuzz::RoundTrip(host, input);
        fuzz::EndCase(host);
    } else {
        fuzz::CallAnyMethod(host, input, fuzz::Arguments, [](testhost::SimHost&, fuzz::FuzzInput&) {
            return testhost::Arg(nullptr);  // TextToolsPlugin extends no class
        });
    }
    return 0;
}
