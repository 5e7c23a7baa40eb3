/*
 * Translates between the text of a command line and the values of a simulated host. ParseArgument
 * is the way in: it picks a parser by value type, and ParseString and ParsePicture create their
 * objects in the host as they go. ParseWord reads the numbers for integers, colours, raw words and
 * picture sizes alike, so they share one syntax. The parsers give nullopt for bad input, and
 * ParseArgument then leaves a message in *error. The other direction, the Describe and Print
 * functions, only reads from the host.
 */
#include "testhost/tool/console.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace qzrhost {
namespace {

using testhost::Arg;
using testhost::ValueType;

// substr shortens to what is there, so a text shorter than the prefix compares unequal and nothing
// is read past its end.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Reads a 32-bit word in decimal, or in hexadecimal after 0x or &h, with an optional minus in
// front of the prefix. Signed and unsigned spellings share the result: -1 and 0xFFFFFFFF both give
// 0xFFFFFFFF, and &hFF gives 255.
std::optional<std::uint32_t> ParseWord(std::string_view text) {
    bool negative = false;
    if (StartsWith(text, "-")) {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (StartsWith(text, "0x") || StartsWith(text, "0X") || StartsWith(text, "&h") || StartsWith(text, "&H")) {
        base = 16;
        text.remove_prefix(2);
    }
    // Parsed in 64 bits so that a number too big for a word is seen as such and refused, not cut
    // down to its low half.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end pointer must reach the end of the text, or 12px would pass as 12. A second sign, as
    // in --5, fails as well, because from_chars takes no minus for an unsigned type.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    // The lowest negative number is that of a signed 32-bit integer: -2147483648 gives 0x80000000,
    // and -2147483649 is refused.
    if (negative && value > 0x80000000ull) return std::nullopt;
    return static_cast<std::uint32_t>(negative ? 0u - value : value);
}

// Two digits make one byte, so 48C3 gives 0x48 and 0xC3. No digits at all give an empty string,
// which is not an error.
std::optional<std::string> ParseHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // Both digits must be used up: for 4G, from_chars succeeds with 4 but stops one character
        // early.
        if (error != std::errc{} || end != hex.data() + i + 2) return std::nullopt;
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// A prefix settles how the text becomes bytes and which encoding the string is labelled with. Text
// without a known prefix is taken as UTF-8. The bare word nil means a null string; raw:nil gives
// the three letters.
std::optional<Arg> ParseString(testhost::SimHost& host, std::string_view text, std::string* error) {
    if (text == "nil") return Arg(nullptr);
    if (StartsWith(text, "hex:")) {
        const std::optional<std::string> bytes = ParseHex(text.substr(4));
        if (!bytes) {
            *error = "bad hexadecimal bytes in '" + std::string(text) + "'";
            return std::nullopt;
        }
        return Arg(host.NewString(*bytes, hostabi::TextEncodingNone));
    }
    // The bytes after raw: are passed on just as typed, with no encoding set, while hex: is for
    // bytes that are awkward to type.
    if (StartsWith(text, "raw:")) return Arg(host.NewString(text.substr(4), hostabi::TextEncodingNone));
    struct Prefix {
        const char* prefix;
        std::uint32_t encoding;
    };
    // The text after these prefixes is read as UTF-8 and converted, so latin1: followed by é gives
    // the single byte E9.
    static constexpr Prefix kPrefixes[] = {{"utf16:", hostabi::TextEncodingUTF16},
                                           {"latin1:", hostabi::TextEncodingWindowsLatin1},
                                           {"macroman:", hostabi::TextEncodingMacRoman},
                                           {"ascii:", hostabi::TextEncodingASCII}};
    for (const Prefix& p : kPrefixes) {
        if (!StartsWith(text, p.prefix)) continue;
        const std::string_view utf8 = text.substr(std::string_view(p.prefix).size());
        const std::optional<std::string> bytes = testhost::ConvertText(utf8, hostabi::TextEncodingUTF8, p.encoding);
        return Arg(host.NewString(bytes.value_or(std::string()), p.encoding));
    }
    return Arg(host.NewString(text, hostabi::TextEncodingUTF8));
}

// picture:WxH@D:RRGGBB,RRGGBB,... : a new picture of W x H pixels of D bits, its colours row by row,
// the last one repeated to fill it.
std::optional<Arg> ParsePicture(testhost::SimHost& host, std::string_view text, std::string* error) {
    // Every failure in this function gives the same message, which quotes the whole argument and
    // shows the expected form.
    const auto bad = [&] {
        *error = "a picture is picture:WxH@D:RRGGBB,..., not '" + std::string(text) + "'";
        return std::nullopt;
    };
    // Skips the eight characters of picture:, which the caller must have checked for already.
    std::string_view rest = text.substr(8);
    // The first x ends the width, so a width cannot be written with 0x: in 0x10x2 the width would
    // be 0 and the height 10x2, which is refused. &h10x2 works and means 16 by 2.
    const std::size_t by = rest.find('x'), at = rest.find('@'), colon = rest.find(':');
    if (by == std::string_view::npos || at == std::string_view::npos || colon == std::string_view::npos ||
        !(by < at && at < colon)) {
        return bad();
    }
    const std::optional<std::uint32_t> width = ParseWord(rest.substr(0, by));
    const std::optional<std::uint32_t> height = ParseWord(rest.substr(by + 1, at - by - 1));
    const std::optional<std::uint32_t> depth = ParseWord(rest.substr(at + 1, colon - at - 1));
    if (!width || !height || !depth || *width == 0 || *height == 0 || *width * *height > 4096) return bad();
    std::vector<std::uint32_t> colours;
    for (std::string_view list = rest.substr(colon + 1); !list.empty();) {
        // Without a further comma find gives npos, and min turns that into the end of the list.
        const std::size_t comma = std::min(list.find(','), list.size());
        // The added 0x makes the digits hexadecimal and keeps out signs and prefixes of their own:
        // -1 and 0xFF both fail here. So does an empty entry between two commas.
        const std::optional<std::uint32_t> colour = ParseWord("0x" + std::string(list.substr(0, comma)));
        if (!colour) return bad();
        colours.push_back(*colour);
        // Bounded by the list's size because the last colour has no comma to remove. A single
        // comma at the end is accepted.
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    // back() below needs at least one colour.
    if (colours.empty()) return bad();
    // Fills up or cuts off: a 2x2 picture given FF0000,00FF00 gets one red pixel and three green
    // ones, and colours beyond width times height are dropped.
    colours.resize(static_cast<std::size_t>(*width) * *height, colours.back());
    testhost::PictureSpec spec;
    spec.width = static_cast<std::int32_t>(*width);
    spec.height = static_cast<std::int32_t>(*height);
    spec.depth = static_cast<std::int32_t>(*depth);
    void* picture = host.NewPicture(spec, colours);
    if (picture == nullptr) return bad();
    return Arg::Object(picture);
}

}  // namespace

// With word: a raw 32-bit value can be given for any type but String, past the checks of that
// type, such as word:2 for a Boolean. For a String the same characters are ordinary text.
std::optional<Arg> ParseArgument(testhost::SimHost& host, ValueType type, std::string_view text, std::string* error) {
    if (StartsWith(text, "word:") && type != ValueType::String) {
        if (const std::optional<std::uint32_t> word = ParseWord(text.substr(5))) return Arg::Word(*word);
        *error = "bad word '" + std::string(text) + "'";
        return std::nullopt;
    }
    switch (type) {
        case ValueType::String: return ParseString(host, text, error);
        case ValueType::Boolean:
            if (text == "true" || text == "1") return Arg(true);
            if (text == "false" || text == "0") return Arg(false);
            *error = "a boolean is true or false, not '" + std::string(text) + "'";
            return std::nullopt;
        case ValueType::Integer:
        case ValueType::Color:
            if (const std::optional<std::uint32_t> word = ParseWord(text)) {
                // Both types take the full range of ParseWord; as an Integer, 0xFFFFFFFF becomes
                // -1.
                return type == ValueType::Color ? Arg::Color(*word) : Arg(static_cast<std::int32_t>(*word));
            }
            *error = "not a number: " + std::string(text);
            return std::nullopt;
        case ValueType::Picture:
            // A picture that is not spelled out falls through to the default case, where nil is
            // the one text accepted.
            if (StartsWith(text, "picture:")) return ParsePicture(host, text, error);
            [[fallthrough]];
        default:
            if (text == "nil") return Arg(nullptr);
            *error = std::string("only nil can be given for a ") + testhost::ValueTypeName(type);
            return std::nullopt;
    }
}

std::string ResolvePluginPath(std::string_view nameOrPath) {
    // A slash, a backslash or a dot anywhere makes it a path that is used unchanged. So Sample.dll
    // is taken as a path, while Sample goes through PluginPath.
    const bool isPath = nameOrPath.find_first_of("/\\.") != std::string_view::npos;
    return isPath ? std::string(nameOrPath) : testhost::PluginPath(nameOrPath);
}

// Lists what the plugin registered with the host: interface versions, global methods, then each
// class extension with its methods.
void PrintRegistrations(const testhost::SimHost& host, std::string_view indent) {
    const std::string pad(indent);
    std::printf("%sinterface versions registered:", pad.c_str());
    if (host.RegisteredVersions().empty()) std::printf(" none");
    for (std::int32_t version : host.RegisteredVersions()) std::printf(" %d", version);
    std::printf("\n%s%zu global methods:\n", pad.c_str(), host.Methods().size());
    for (const testhost::RegisteredMethod& method : host.Methods()) {
        std::printf("%s  [flags %u] %s\n", pad.c_str(), method.flags.value_or(0), method.declaration.c_str());
    }
    std::printf("%s%zu class extensions%s\n", pad.c_str(), host.ClassExtensions().size(),
                host.ClassExtensions().empty() ? "" : ":");
    for (const testhost::RegisteredClass& extension : host.ClassExtensions()) {
        std::printf("%s  %s, %zu methods in %s records:\n", pad.c_str(), extension.className.c_str(),
                    extension.methods.size(), extension.legacyTable ? "12-byte (legacy)" : "16-byte");
        for (const testhost::RegisteredMethod& method : extension.methods) {
            // Class methods can come without flags, and then the column is left out; for global
            // methods above, missing flags are shown as 0.
            if (method.flags) {
                std::printf("%s    [flags %u] %s\n", pad.c_str(), *method.flags, method.declaration.c_str());
            } else {
                std::printf("%s    %s\n", pad.c_str(), method.declaration.c_str());
            }
        }
    }
}

std::string DescribePicture(const testhost::SimHost& host, const void* picture) {
    if (picture == nullptr) return "nil";
    const testhost::PictureGeometry geometry = host.GeometryOf(picture);
    const std::vector<std::uint32_t> colours = host.Pixels(picture);
    std::string description = std::to_string(geometry.width) + "x" + std::to_string(geometry.height) + "@" +
                              std::to_string(geometry.depth) + ":";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        char colour[16];
        // Pixels are separated by a space and rows by a slash. A 2x2 picture reads 2x2@32:FF0000
        // 00FF00 / 0000FF FFFFFF: at i = 2, i % 2 is 0 and a new row starts. The index 0 is tested
        // first, so no slash comes before the first row.
        std::snprintf(colour, sizeof colour, "%s%06X", i == 0 ? "" : i % geometry.width == 0 ? " / " : " ",
                      static_cast<unsigned>(colours[i] & 0xFFFFFF));
        description += colour;
    }
    return description;
}

// Shows the bytes both quoted and in hexadecimal, so that strings that look alike but differ in
// bytes or encoding can be told apart.
std::string DescribeString(const testhost::SimHost& host, const hostabi::HostString* string) {
    if (string == nullptr) return "nil";
    const std::string bytes = host.Bytes(string);
    const std::uint32_t encoding = host.EncodingOf(string);
    std::string description = testhost::QuoteBytes(bytes) + " hex " + (bytes.empty() ? "(none)" : testhost::HexBytes(bytes)) +
                              " (" + testhost::EncodingName(encoding) + ", " + std::to_string(bytes.size()) + " bytes)";
    // The UTF-8 reading is added only where it tells something new: ASCII and UTF-8 bytes already
    // read as such, and without an encoding there is nothing to convert from. It is also left out
    // when the conversion fails.
    if (encoding != hostabi::TextEncodingNone && encoding != hostabi::TextEncodingUTF8 && encoding != hostabi::TextEncodingASCII) {
        if (const std::optional<std::string> utf8 = testhost::ConvertText(bytes, encoding, hostabi::TextEncodingUTF8)) {
            description += " = \"" + *utf8 + "\" in UTF-8";
        }
    }
    return description;
}

void PrintResult(const testhost::SimHost& host, const testhost::CallResult& result, std::string_view indent) {
    const std::string pad(indent);
    // Without a call the result fields mean nothing, so only the report is printed.
    if (!result.called) {
        std::printf("%snot called: %s", pad.c_str(), result.report.c_str());
        return;
    }
    switch (result.type) {
        case ValueType::None: std::printf("%s-> (no result)\n", pad.c_str()); break;
        case ValueType::Integer: std::printf("%s-> integer %d\n", pad.c_str(), result.integer); break;
        // A color arrives in the integer field; it is shown as at least six hexadecimal digits.
        case ValueType::Color: std::printf("%s-> color 0x%06X\n", pad.c_str(), static_cast<unsigned>(result.integer)); break;
        case ValueType::Boolean: std::printf("%s-> boolean %s\n", pad.c_str(), result.boolean ? "true" : "false"); break;
        case ValueType::String:
            std::printf("%s-> string %s\n", pad.c_str(), DescribeString(host, result.string).c_str());
            break;
        default: std::printf("%s-> %s %p\n", pad.c_str(), testhost::ValueTypeName(result.type), result.object); break;
    }
    if (!result.clean) {
        std::size_t start = 0;
        // Gives each line of the report its own VIOLATION label. A last line without a newline is
        // still printed, and a newline at the very end adds no empty entry, because start then
        // equals the size.
        while (start < result.report.size()) {
            std::size_t end = result.report.find('\n', start);
            if (end == std::string::npos) end = result.report.size();
            std::printf("%s   VIOLATION: %s\n", pad.c_str(), result.report.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
}

}  // namespace qzrhost
