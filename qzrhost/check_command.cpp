#include "qzrhost/check_command.h"

#include <cstdio>
#include <optional>

#include "qzrhost/call_command.h"
#include "qzrhost/console.h"
#include "qzrhost/reference_pages.h"

namespace qzrhost {
namespace {

using testhost::ValueType;

std::string Shown(const testhost::SimHost& host, ValueType type, std::uintptr_t word, std::int32_t integer) {
    const void* object = reinterpret_cast<const void*>(word);
    switch (type) {
        case ValueType::String: return DescribeString(host, static_cast<const hostabi::HostString*>(object));
        case ValueType::Picture: return DescribePictureDigest(host, object);
        case ValueType::MemoryBlock: return DescribeBlock(host, object);
        case ValueType::Boolean: return integer != 0 ? "true" : "false";
        case ValueType::Color: {
            char colour[16];
            std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(integer) & 0xFFFFFFu);
            return colour;
        }
        case ValueType::None: return "nothing";
        default: return std::to_string(integer);
    }
}

// A stated string written TAG:hex:BYTES (ascii, utf8, utf16, utf32): bytes that no text can show (a
// line break, a zero byte) under the encoding tag the result must carry.
std::optional<testhost::Arg> TaggedBytes(testhost::SimHost& host, const std::string& stated) {
    struct Tag {
        const char* prefix;
        std::uint32_t encoding;
    };
    static constexpr Tag kTags[] = {{"ascii:hex:", hostabi::TextEncodingASCII},
                                    {"utf8:hex:", hostabi::TextEncodingUTF8},
                                    {"utf16:hex:", hostabi::TextEncodingUTF16},
                                    {"utf32:hex:", hostabi::TextEncodingUTF32}};
    for (const Tag& tag : kTags) {
        if (!stated.starts_with(tag.prefix)) continue;
        std::string error;
        // Read as hex:BYTES reads (a binary string), then made again under the tag.
        const std::optional<testhost::Arg> bytes =
            ParseArgument(host, ValueType::String, stated.substr(std::string_view(tag.prefix).size() - 4), &error);
        if (!bytes || bytes->word() == 0) return std::nullopt;
        return testhost::Arg(
            host.NewString(host.Bytes(reinterpret_cast<const hostabi::HostString*>(bytes->word())), tag.encoding));
    }
    return std::nullopt;
}

// Whether a value of `type` (an object's word, or a number) is what `stated` says, written as an argument
// of that type; the stated value is made in `host` to compare with. Empty when it is, else why not.
std::string Mismatch(testhost::SimHost& host, ValueType type, std::uintptr_t word, std::int32_t integer,
                     const std::string& stated) {
    if (type == ValueType::None) return stated == "nothing" ? "" : "gives nothing";
    std::string error;
    std::optional<testhost::Arg> expected = type == ValueType::String ? TaggedBytes(host, stated) : std::nullopt;
    if (!expected) expected = ParseArgument(host, type, stated, &error);
    if (!expected)
        return "the stated value does not read as " + std::string(testhost::ValueTypeName(type)) + ": " + error;
    const void* actual = reinterpret_cast<const void*>(word);
    const void* wanted = reinterpret_cast<const void*>(expected->word());
    bool same = false;
    switch (type) {
        case ValueType::String:
            same = (actual == nullptr) == (wanted == nullptr) &&
                   (actual == nullptr || (host.Bytes(static_cast<const hostabi::HostString*>(actual)) ==
                                              host.Bytes(static_cast<const hostabi::HostString*>(wanted)) &&
                                          host.EncodingOf(static_cast<const hostabi::HostString*>(actual)) ==
                                              host.EncodingOf(static_cast<const hostabi::HostString*>(wanted))));
            break;
        case ValueType::Picture:
        case ValueType::MemoryBlock:
            if ((actual == nullptr) != (wanted == nullptr)) break;
            if (actual == nullptr) {
                same = true;
            } else if (type == ValueType::MemoryBlock) {
                same = host.MemoryBlockBytes(actual) == host.MemoryBlockBytes(wanted);
            } else {
                const testhost::PictureGeometry a = host.GeometryOf(actual), b = host.GeometryOf(wanted);
                std::vector<std::uint32_t> pixels = host.Pixels(actual), wantedPixels = host.Pixels(wanted);
                for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
                for (std::uint32_t& pixel : wantedPixels) pixel &= 0xFFFFFF;
                same = a.width == b.width && a.height == b.height && a.depth == b.depth && pixels == wantedPixels;
            }
            break;
        case ValueType::Color:
            same = (static_cast<std::uint32_t>(integer) & 0xFFFFFF) == (expected->word() & 0xFFFFFF);
            break;
        default: same = static_cast<std::uint32_t>(integer) == static_cast<std::uint32_t>(expected->word()); break;
    }
    return same ? "" : "gives " + Shown(host, type, word, integer);
}

// The faults of one check line: empty when the call gives what the line states.
std::string CheckOne(const std::string& library, const std::string& heading, const std::string& line) {
    CheckLine split;
    if (!SplitCheckLine(line, split) || split.call.empty() || split.states.empty()) {
        return "a check line is CALL ARGUMENTS... -> RESULT [argN=VALUE...]";
    }
    std::vector<std::pair<std::size_t, std::string>> statedArguments;  // (argument from 1, value)
    for (std::size_t i = 1; i < split.states.size(); ++i) {
        const std::string& state = split.states[i];
        const std::size_t equals = state.find('=');
        const std::string number = state.substr(0, equals).substr(std::min<std::size_t>(3, state.size()));
        if (!state.starts_with("arg") || equals == std::string::npos || number.empty() || number.size() > 2 ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            return "'" + state + "' is not argN=VALUE";
        }
        statedArguments.emplace_back(std::stoul(number), state.substr(equals + 1));
    }
    std::string faults;
    CallOutput output;
    output.quiet = true;
    output.inspect = [&](testhost::SimHost& host, const std::vector<PassedArgument>& passed,
                         const testhost::CallResult& result) {
        const std::uintptr_t word = result.type == ValueType::String ? reinterpret_cast<std::uintptr_t>(result.string)
                                                                     : reinterpret_cast<std::uintptr_t>(result.object);
        const std::int32_t integer = result.type == ValueType::Boolean ? (result.boolean ? 1 : 0) : result.integer;
        if (const std::string wrong = Mismatch(host, result.type, word, integer, split.states[0]); !wrong.empty()) {
            faults += "the result " + wrong + ", not " + split.states[0];
        }
        for (const auto& [number, value] : statedArguments) {
            if (number == 0 || number > passed.size()) {
                faults += (faults.empty() ? "" : "; ") + std::string("there is no argument ") + std::to_string(number);
                continue;
            }
            const PassedArgument& argument = passed[number - 1];
            const bool object = argument.arg.kind() == testhost::Arg::Kind::Object ||
                                argument.arg.kind() == testhost::Arg::Kind::String ||
                                argument.arg.kind() == testhost::Arg::Kind::Nil;
            const std::string wrong = Mismatch(host, argument.type, object ? argument.arg.word() : 0,
                                               object ? 0 : static_cast<std::int32_t>(argument.arg.word()), value);
            if (!wrong.empty()) {
                faults += (faults.empty() ? "" : "; ") + std::string("argument ") + std::to_string(number) +
                          " after the call " + wrong + ", not " + value;
            }
        }
    };
    const std::vector<std::string> arguments(split.call.begin() + 1, split.call.end());
    const CallOutcome outcome = RunCall(library, split.call[0], arguments, output);
    const std::string called = outcome.declaration.substr(0, outcome.declaration.find('('));
    if (!called.empty() && called != heading) return "calls " + called + ", not the entry's method " + heading;
    // A call that broke the host's rules fails whatever it gave.
    if (outcome.status != 0) faults += (faults.empty() ? "" : "; ") + outcome.error.substr(0, outcome.error.find('\n'));
    return faults;
}

}  // namespace

bool SplitCheckLine(const std::string& line, CheckLine& split) {
    split = {};
    const std::optional<std::vector<Word>> words = SplitWords(line);
    if (!words) return false;
    bool arrow = false;
    for (const Word& word : *words) {
        if (word.text == "->" && !word.quoted && !arrow) {
            arrow = true;
        } else {
            (arrow ? split.states : split.call).push_back(word.text);
        }
    }
    return arrow;
}

int CheckPages(const std::vector<std::string>& pages) {
    int lines = 0, faults = 0;
    for (const std::string& path : pages) {
        const std::optional<ReferencePage> page = ReadReferencePage(path);
        if (!page) {
            std::fprintf(stderr, "qzrhost: cannot read the page %s\n", path.c_str());
            return 1;
        }
        for (const ReferenceEntry& entry : page->entries) {
            for (const ReferenceBlock& block : entry.blocks) {
                if (block.info != "check") continue;
                int number = block.line;
                std::size_t start = 0;
                while (start < block.text.size()) {
                    const std::size_t end = block.text.find('\n', start);
                    const std::string line = block.text.substr(start, end - start);
                    start = end + 1;
                    ++number;
                    if (line.find_first_not_of(" \t") == std::string::npos) continue;
                    ++lines;
                    const std::string fault = entry.heading.empty()
                                                  ? std::string("a check block outside a method's entry")
                                                  : CheckOne(PageStem(path), entry.heading, line);
                    if (fault.empty()) continue;
                    ++faults;
                    std::printf("%s:%d: %s\n  %s\n", path.c_str(), number, line.c_str(), fault.c_str());
                }
            }
        }
    }
    std::printf("%d check lines, %d of them not as stated\n", lines, faults);
    return faults == 0 ? 0 : 1;
}

}  // namespace qzrhost
