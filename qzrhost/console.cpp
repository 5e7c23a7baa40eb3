#include "qzrhost/console.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "qzrhost/file_bytes.h"
#include "qzrhost/png_file.h"

namespace qzrhost {
namespace {

using testhost::Arg;
using testhost::ValueType;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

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
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    if (negative && value > 0x80000000ull) return std::nullopt;
    return static_cast<std::uint32_t>(negative ? 0u - value : value);
}

std::optional<std::string> ParseHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (error != std::errc{} || end != hex.data() + i + 2) return std::nullopt;
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// The most bytes (or elements) a generated argument holds: text:, bytes:, block:.
constexpr std::uint64_t kLargestGeneratedSize = std::uint64_t{1} << 30;

// A size such as 4096, 64k (x 1024) or 16M (x 1024 x 1024), at most `limit` `things`; nothing, with
// `error` saying why in words that follow the argument's text ("... is more than ..."), when the text
// is no size or a larger one.
std::optional<std::size_t> ParseSize(std::string_view text, std::uint64_t limit, const char* things,
                                     std::string* error) {
    std::uint64_t unit = 1;
    if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) unit = std::uint64_t{1} << 10;
    if (!text.empty() && text.back() == 'M') unit = std::uint64_t{1} << 20;
    if (unit != 1) text.remove_suffix(1);
    std::uint64_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || (failure != std::errc{} && failure != std::errc::result_out_of_range) ||
        end != text.data() + text.size()) {
        *error = "has no size: a size is a count, with k for 1024 or M for 1024 x 1024 (64k, 16M)";
        return std::nullopt;
    }
    if (failure == std::errc::result_out_of_range || value > limit / unit) {
        *error = "is more than the " + ByteCount(limit, things) + " the tool generates";
        return std::nullopt;
    }
    return static_cast<std::size_t>(value * unit);
}

// The bytes of the first `characters` characters of UTF-8 text (a byte that continues a character is
// not counted).
std::size_t Utf8PrefixBytes(std::string_view utf8, std::size_t characters) {
    std::size_t counted = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && counted++ == characters) return i;
    }
    return utf8.size();
}

// Generated contents, the same on every run: a pseudo-random sequence that does not repeat within
// short distances, so that no method is timed on an input that is easier than real data.
std::uint32_t NextPattern(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

std::string PatternBytes(std::size_t size, bool printable) {
    std::string bytes(size, '\0');
    std::uint32_t state = 0x9E3779B9u;
    for (char& c : bytes) {
        const std::uint32_t next = NextPattern(state) >> 24;
        c = static_cast<char>(printable ? ' ' + next % 95 : next);
    }
    return bytes;
}

// picture:WIDTHxHEIGHT or picture:WIDTHxHEIGHTxDEPTH (32, 24, 16 or 8; 32 when omitted), then
// optionally :RRGGBB,RRGGBB,... for its colours row by row, the last one repeated to fill it.
std::optional<Arg> ParsePicture(testhost::SimHost& host, std::string_view text, std::string* error) {
    const std::size_t colon = std::min(text.find(':'), text.size());
    std::string_view colourList = text.substr(std::min(colon + 1, text.size()));
    const bool coloursGiven = colon < text.size();
    text = text.substr(0, colon);
    std::int32_t numbers[3] = {0, 0, 32};
    std::size_t count = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (count < 3) {
        const auto [next, failed] = std::from_chars(at, end, numbers[count]);
        if (failed != std::errc{}) break;
        ++count;
        at = next;
        if (at == end || *at != 'x') break;
        ++at;
    }
    testhost::PictureSpec spec;
    spec.width = numbers[0];
    spec.height = numbers[1];
    spec.depth = numbers[2];
    if (count < 2 || at != end || spec.width <= 0 || spec.height <= 0 || !testhost::IsPictureDepth(spec.depth)) {
        *error = "a picture is picture:WIDTHxHEIGHT or picture:WIDTHxHEIGHTxDEPTH (depth 32, 24, 16 or 8), not '" +
                 std::string(text) + "'";
        return std::nullopt;
    }
    const std::int64_t pixels = static_cast<std::int64_t>(spec.width) * spec.height;
    if (pixels > kLargestPicturePixels) {
        *error = "picture:" + std::string(text) + " has " + std::to_string(pixels) + " pixels, more than the " +
                 std::to_string(kLargestPicturePixels) + " the tool makes";
        return std::nullopt;
    }
    std::vector<std::uint32_t> colors(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height));
    std::uint32_t state = 0x2545F491u;
    for (std::uint32_t& color : colors) color = NextPattern(state) >> 8;
    if (coloursGiven) {
        std::vector<std::uint32_t> given;
        for (; !colourList.empty();) {
            const std::size_t comma = std::min(colourList.find(','), colourList.size());
            const std::optional<std::uint32_t> colour = ParseWord("0x" + std::string(colourList.substr(0, comma)));
            if (!colour || comma == 0) break;
            given.push_back(*colour);
            colourList.remove_prefix(std::min(comma + 1, colourList.size()));
        }
        if (given.empty() || !colourList.empty()) {
            *error = "picture colours are RRGGBB,RRGGBB,..., not '" + std::string(colourList) + "'";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = given[std::min(i, given.size() - 1)];
    }
    void* picture = host.NewPicture(spec, colors);
    if (picture == nullptr) {
        *error = "the host cannot make picture:" + std::string(text);
        return std::nullopt;
    }
    return Arg::Object(picture);
}

// The most elements of ramp:N.
constexpr std::uint64_t kLargestRamp = std::uint64_t{1} << 24;

// array:1,-2,3 (these elements) or ramp:N (0 to N - 1).
std::optional<Arg> ParseArray(testhost::SimHost& host, std::string_view text, std::string* error) {
    std::vector<std::int32_t> values;
    if (StartsWith(text, "ramp:")) {
        const std::optional<std::size_t> size = ParseSize(text.substr(5), kLargestRamp, "elements", error);
        if (!size) {
            *error = std::string(text) + " " + *error;
            return std::nullopt;
        }
        for (std::size_t i = 0; i < *size; ++i) values.push_back(static_cast<std::int32_t>(i));
        return Arg::Object(host.NewIntegerArray(std::move(values)));
    } else if (StartsWith(text, "array:")) {
        std::string_view rest = text.substr(6);
        bool good = !rest.empty();
        while (good && !rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::optional<std::uint32_t> word = ParseWord(rest.substr(0, comma));
            good = word.has_value();
            if (good) values.push_back(static_cast<std::int32_t>(*word));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        if (good) return Arg::Object(host.NewIntegerArray(std::move(values)));
    }
    *error = "an integer array is array:1,2,3 or ramp:N, not '" + std::string(text) + "'";
    return std::nullopt;
}

// png:PATH (a 32-bit picture), png24:PATH, png16:PATH, png8:PATH: the file's colours in a new picture.
std::optional<Arg> ParsePngPicture(testhost::SimHost& host, std::string_view text, std::string* error) {
    const std::size_t colon = text.find(':');
    const std::string_view depthText = text.substr(3, colon - 3);
    const std::string path(text.substr(colon + 1));
    testhost::PictureSpec spec;
    spec.depth = depthText.empty() ? 32 : depthText == "24" ? 24 : depthText == "16" ? 16 : depthText == "8" ? 8 : 0;
    if (spec.depth == 0) {
        *error = "a PNG picture is png:PATH, png24:PATH, png16:PATH or png8:PATH, not '" + std::string(text) + "'";
        return std::nullopt;
    }
    RgbImage image;
    std::string reason;
    if (!ReadPng(path, image, &reason)) {
        *error = "cannot read the PNG file " + path + ": " + reason;
        return std::nullopt;
    }
    spec.width = image.width;
    spec.height = image.height;
    void* picture = host.NewPicture(spec, image.colors);
    if (picture == nullptr) {
        *error = "the host cannot make a picture of " + path;
        return std::nullopt;
    }
    return Arg::Object(picture);
}

// file:PATH: the file's bytes.
std::optional<std::string> ReadFileArgument(std::string_view text, std::string* error) {
    const std::string path(text.substr(5));
    std::string bytes;
    std::string reason;
    if (!ReadFileBytes(path, kLargestFileBytes, bytes, &reason)) {
        *error = "cannot read the file " + path + ": " + reason;
        return std::nullopt;
    }
    return bytes;
}

// The integers of a file, written as for array: and separated by commas or white space.
std::optional<Arg> ParseArrayFile(testhost::SimHost& host, std::string_view text, std::string* error) {
    const std::optional<std::string> bytes = ReadFileArgument(text, error);
    if (!bytes) return std::nullopt;
    std::vector<std::int32_t> values;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(", \t\r\n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find_first_of(", \t\r\n"), rest.size());
        const std::optional<std::uint32_t> word = ParseWord(rest.substr(0, end));
        if (!word) {
            *error = "the file " + std::string(text.substr(5)) + " holds '" + std::string(rest.substr(0, end)) +
                     "', not an integer";
            return std::nullopt;
        }
        values.push_back(static_cast<std::int32_t>(*word));
        rest.remove_prefix(end);
    }
    return Arg::Object(host.NewIntegerArray(std::move(values)));
}

// #RRGGBB, the colour as the host language writes &cRRGGBB.
std::optional<std::uint32_t> ParseHashColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    return ParseWord("0x" + std::string(text.substr(1)));
}

std::optional<Arg> ParseString(testhost::SimHost& host, std::string_view text, std::string* error) {
    if (text == "nil") return Arg(nullptr);
    for (const bool printable : {true, false}) {
        const std::string_view prefix = printable ? "text:" : "bytes:";
        if (!StartsWith(text, prefix)) continue;
        const std::optional<std::size_t> size =
            ParseSize(text.substr(prefix.size()), kLargestGeneratedSize, "bytes", error);
        if (!size) {
            *error = std::string(text) + " " + *error;
            return std::nullopt;
        }
        return Arg(host.NewString(PatternBytes(*size, printable),
                                  printable ? hostabi::TextEncodingUTF8 : hostabi::TextEncodingNone));
    }
    if (StartsWith(text, "hex:")) {
        const std::optional<std::string> bytes = ParseHex(text.substr(4));
        if (!bytes) {
            *error = "bad hexadecimal bytes in '" + std::string(text) + "'";
            return std::nullopt;
        }
        return Arg(host.NewString(*bytes, hostabi::TextEncodingNone));
    }
    if (StartsWith(text, "raw:")) return Arg(host.NewString(text.substr(4), hostabi::TextEncodingNone));
    struct Prefix {
        const char* prefix;
        std::uint32_t encoding;
    };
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

std::optional<Arg> ParseArgumentText(testhost::SimHost& host, ValueType type, std::string_view text,
                                     std::string* error) {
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
            if (const std::optional<std::uint32_t> colour = ParseHashColour(text)) {
                return type == ValueType::Color ? Arg::Color(*colour) : Arg(static_cast<std::int32_t>(*colour));
            }
            if (const std::optional<std::uint32_t> word = ParseWord(text)) {
                return type == ValueType::Color ? Arg::Color(*word) : Arg(static_cast<std::int32_t>(*word));
            }
            *error =
                std::string(type == ValueType::Color ? "a colour is #RRGGBB or a number" : "an integer is a number") +
                " (12, -3, 0x1F), not '" + std::string(text) + "'";
            return std::nullopt;
        case ValueType::Picture:
            if (text == "nil") return Arg(nullptr);
            if (StartsWith(text, "picture:")) return ParsePicture(host, text.substr(8), error);
            if (StartsWith(text, "png") && text.find(':') != std::string_view::npos)
                return ParsePngPicture(host, text, error);
            *error =
                "a picture is png:PATH, png24:PATH, png16:PATH, png8:PATH, picture:WIDTHxHEIGHT[xDEPTH] or nil, not '" +
                std::string(text) + "'";
            return std::nullopt;
        case ValueType::MemoryBlock:
            if (text == "nil") return Arg(nullptr);
            if (StartsWith(text, "block:")) {
                const std::optional<std::size_t> size =
                    ParseSize(text.substr(6), kLargestGeneratedSize, "bytes", error);
                if (!size) {
                    *error = std::string(text) + " " + *error;
                    return std::nullopt;
                }
                return Arg::Object(host.NewMemoryBlock(PatternBytes(*size, false)));
            }
            if (StartsWith(text, "hex:")) {
                if (const std::optional<std::string> bytes = ParseHex(text.substr(4))) {
                    return Arg::Object(host.NewMemoryBlock(*bytes));
                }
            }
            if (StartsWith(text, "file:")) {
                const std::optional<std::string> bytes = ReadFileArgument(text, error);
                if (!bytes) return std::nullopt;
                return Arg::Object(host.NewMemoryBlock(*bytes));
            }
            *error = "a memory block is file:PATH, block:SIZE, hex:BYTES or nil, not '" + std::string(text) + "'";
            return std::nullopt;
        case ValueType::IntegerArray:
            if (text == "nil") return Arg(nullptr);
            if (StartsWith(text, "file:")) return ParseArrayFile(host, text, error);
            return ParseArray(host, text, error);
        case ValueType::None: break;
    }
    *error = "no value can be given for a parameter of no type";
    return std::nullopt;
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

std::optional<Arg> ParseArgument(testhost::SimHost& host, ValueType type, std::string_view text, std::string* error) {
    // The error quotes the argument, which may hold a line break or other control bytes: shown escaped,
    // so that it stays one line.
    std::optional<Arg> arg = ParseArgumentText(host, type, text, error);
    if (!arg) *error = Printable(*error);
    return arg;
}

std::string ResolvePluginPath(std::string_view nameOrPath) {
    const bool isPath = nameOrPath.find_first_of("/\\.") != std::string_view::npos;
    return isPath ? std::string(nameOrPath) : testhost::PluginPath(nameOrPath);
}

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
    std::string description = std::to_string(geometry.width) + "x" + std::to_string(geometry.height) + "x" +
                              std::to_string(geometry.depth) + ":";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%s%06X",
                      i == 0                    ? ""
                      : i % geometry.width == 0 ? " / "
                                                : " ",
                      static_cast<unsigned>(colours[i] & 0xFFFFFF));
        description += colour;
    }
    return description;
}

std::string DescribePictureBriefly(const testhost::SimHost& host, const void* picture) {
    const testhost::PictureGeometry geometry = host.GeometryOf(picture);
    if (picture == nullptr || static_cast<std::int64_t>(geometry.width) * geometry.height > 16) {
        return picture == nullptr ? "nil"
                                  : std::to_string(geometry.width) + "x" + std::to_string(geometry.height) + "x" +
                                        std::to_string(geometry.depth);
    }
    return DescribePicture(host, picture);
}

std::string DescribePictureDigest(const testhost::SimHost& host, const void* picture) {
    const testhost::PictureGeometry geometry = host.GeometryOf(picture);
    if (picture == nullptr || static_cast<std::int64_t>(geometry.width) * geometry.height <= 16) {
        return DescribePicture(host, picture);
    }
    const std::vector<std::uint32_t> colours = host.Pixels(picture);
    std::uint32_t checksum = 2166136261u;
    for (const std::uint32_t colour : colours) {
        for (const int shift : {16, 8, 0}) checksum = (checksum ^ ((colour >> shift) & 0xFF)) * 16777619u;
    }
    const auto at = [&](std::int32_t x, std::int32_t y) {
        char text[40];
        std::snprintf(text, sizeof text, " (%d,%d) %06X", x, y,
                      static_cast<unsigned>(colours[static_cast<std::size_t>(y) * geometry.width + x] & 0xFFFFFF));
        return std::string(text);
    };
    char sum[40];
    std::snprintf(sum, sizeof sum, ", checksum %08X", static_cast<unsigned>(checksum));
    return DescribePictureBriefly(host, picture) + ":" + at(0, 0) + at(geometry.width - 1, 0) +
           at(0, geometry.height - 1) + at(geometry.width - 1, geometry.height - 1) + sum;
}

std::string DescribeBlock(const testhost::SimHost& host, const void* block, bool full) {
    if (block == nullptr) return "nil";
    // Cut as a string's preview is: a changed block of megabytes is written whole with --out.
    const std::string bytes = host.MemoryBlockBytes(block);
    const bool cut = !full && bytes.size() > kPreviewBytes;
    return std::to_string(bytes.size()) + " bytes, hex " +
           (bytes.empty()
                ? "(none)"
                : testhost::HexBytes(std::string_view(bytes).substr(0, full ? bytes.size() : kPreviewBytes))) +
           (cut ? "... (the first " + std::to_string(kPreviewBytes) + " shown, --full shows all)" : "");
}

std::string DescribeString(const testhost::SimHost& host, const hostabi::HostString* string, bool full) {
    if (string == nullptr) return "nil";
    const std::string_view bytes = host.TextView(string);
    const std::uint32_t encoding = host.EncodingOf(string);
    // Every part of a preview shows the same first bytes (characters, in the UTF-8 form), its length
    // stated whole: a result of megabytes prints as a line.
    const bool cut = !full && bytes.size() > kPreviewBytes;
    const std::string_view shown = bytes.substr(0, full ? bytes.size() : kPreviewBytes);
    const std::string more = cut ? "..." : "";
    std::string description = testhost::QuoteBytes(bytes, shown.size()) + " hex " +
                              (bytes.empty() ? "(none)" : testhost::HexBytes(shown) + more) + " (" +
                              testhost::EncodingName(encoding) + ", " + std::to_string(bytes.size()) + " bytes" +
                              (cut ? "; the first " + std::to_string(kPreviewBytes) + " shown, --full shows all" : "") +
                              ")";
    if (encoding != hostabi::TextEncodingNone && encoding != hostabi::TextEncodingUTF8 &&
        encoding != hostabi::TextEncodingASCII) {
        // Enough bytes for the characters shown in any encoding (four bytes a character at most).
        const std::string_view converted = bytes.substr(0, full ? bytes.size() : 4 * kPreviewBytes);
        if (const std::optional<std::string> utf8 =
                testhost::ConvertText(converted, encoding, hostabi::TextEncodingUTF8)) {
            const std::size_t end = full ? utf8->size() : Utf8PrefixBytes(*utf8, kPreviewBytes);
            description += " = \"" + utf8->substr(0, end) +
                           (end < utf8->size() || converted.size() < bytes.size() ? "\"..." : "\"") + " in UTF-8";
        }
    }
    return description;
}

void PrintResult(const testhost::SimHost& host, const testhost::CallResult& result, std::string_view indent,
                 bool full) {
    const std::string pad(indent);
    if (!result.called) {
        std::printf("%snot called: %s", pad.c_str(), result.report.c_str());
        return;
    }
    switch (result.type) {
        case ValueType::None: std::printf("%s-> (no result)\n", pad.c_str()); break;
        case ValueType::Integer: std::printf("%s-> integer %d\n", pad.c_str(), result.integer); break;
        case ValueType::Color:
            std::printf("%s-> color 0x%06X\n", pad.c_str(), static_cast<unsigned>(result.integer));
            break;
        case ValueType::Boolean:
            std::printf("%s-> boolean %s\n", pad.c_str(), result.boolean ? "true" : "false");
            break;
        case ValueType::String:
            std::printf("%s-> string %s\n", pad.c_str(), DescribeString(host, result.string, full).c_str());
            break;
        case ValueType::Picture:
            std::printf("%s-> picture %s\n", pad.c_str(), DescribePictureDigest(host, result.object).c_str());
            break;
        default: std::printf("%s-> %s %p\n", pad.c_str(), testhost::ValueTypeName(result.type), result.object); break;
    }
    if (!result.clean) {
        std::size_t start = 0;
        while (start < result.report.size()) {
            std::size_t end = result.report.find('\n', start);
            if (end == std::string::npos) end = result.report.size();
            std::printf("%s   VIOLATION: %s\n", pad.c_str(), result.report.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
}

}  // namespace qzrhost
