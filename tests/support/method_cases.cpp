/*
 * Turns each method a loaded plug-in has registered into a case that can be called with fitting
 * arguments, and turns the outcome into text that can be compared. RegisteredCases lists the
 * methods, SucceedingArguments creates the objects in the host from the parsed declaration,
 * CallCase makes the call, and Outcome or IsFailureValue reads what came back. Arguments are
 * chosen by method and parameter name, and generated content starts from fixed seeds, so a case
 * gets the same input in every run. Outcome has to run while the host still holds the objects.
 */
#include "tests/support/method_cases.h"

#include <cstdint>
#include <cstdio>

namespace qzrtest {
namespace {

using testhost::Arg;
using testhost::ValueType;

// Compares without regard to ASCII case, because the declarations spell the same parameter
// differently, such as width and Width. Bytes outside A to Z compare as they are, independent of
// the locale.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A text of every kind the string methods look at (tags, character references, escapes, quoted-printable
// codes, non-ASCII UTF-8, control bytes), repeated past the working block's 256 inline bytes and a few
// vector steps.
std::string MixedText() {
    // A \x escape takes in every hex digit that follows it. Here a space and an m follow, so the
    // escapes end where intended; a letter from a to f would need a split literal.
    const std::string piece = "<p class=\"x\">Caf\xC3\xA9 &amp; cr\xC3\xA8me &#233; 100% =41 a+b%20c</p>\tline\r\n";
    // Only whole pieces of 66 bytes are added, so the text ends at 23 pieces, 1518 bytes, and no
    // multi-byte character is cut.
    std::string text;
    while (text.size() < 1500) text += piece;
    return text;
}

std::string HexOf(std::string_view bytes) {
    std::string hex;
    // Two digits and the terminating null. Reading the bytes as unsigned keeps 0xC3 at C3; a
    // negative char would print as eight digits.
    char digits[3];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

// Contains no non-ASCII byte and no markup character, since it serves both the HTML-ready and the
// ASCII test.
std::string AsciiText() {
    std::string text;
    while (text.size() < 1500) text += "Plain words, 42 digits; and a full stop. ";
    return text;
}

// The text a method's string parameter gets: what its decoder reads, what its test answers true for,
// a second operand that differs from the first, else the mixed text.
std::string ExpandingText() {
    // Every byte is above 0x7F, so an encoder such as quoted-printable writes three bytes for each
    // one: 3000 bytes in, 9000 out, before any line breaks.
    std::string text;
    while (text.size() < 3000) text += "\xC3\xA9";
    return text;
}

std::string TextFor(std::string_view method, std::string_view parameter, ArgumentShape shape) {
    // Marks the short helper texts, such as a separator or a search term. They keep their fixed
    // values even when the main text is the expanding one.
    const bool replaced = method == "HexstringQZR" ? !SameName(parameter, "input")
                                                   : SameName(parameter, "find") || SameName(parameter, "Replacement");
    if (shape == ArgumentShape::ExpandingTexts && !replaced) {
        return method == "DecodingFromHexQZR" ? HexOf(ExpandingText()) : ExpandingText();
    }
    if (method == "DecodingFromHexQZR") return HexOf(MixedText());
    if (method == "StringIsHTMLreadyQZR" || method == "IsASCIIStringQZR") return AsciiText();
    if (method == "DetectUnicodeMarkersQZR") return "\xEF\xBB\xBF" + MixedText();
    // Dropping 7 bytes and adding two gives 1513 bytes that begin with s where the first operand
    // begins with <, so the operands differ in length and from the first byte.
    if (parameter == "b") return MixedText().substr(7) + "zz";
    if (method == "HexstringQZR" && !SameName(parameter, "input")) {
        if (SameName(parameter, "linestart")) return "[";
        if (SameName(parameter, "lineend")) return "]\r\n";
        if (SameName(parameter, "spacer")) return " ";
        return ".";
    }
    // Occurs once in each piece of the mixed text, so a search has 23 places to find.
    if (SameName(parameter, "find")) return "cr";
    if (SameName(parameter, "Replacement")) return "RR";
    return MixedText();
}

// The picture methods' geometry: wider than a 32-byte vector of pixels, with a tail after whole steps.
constexpr std::int32_t kPictureWidth = 75;
constexpr std::int32_t kPictureHeight = 5;
// Not a multiple of 2 or 4, so pixels of those sizes start off their natural alignment within the
// block.
constexpr std::int32_t kBlockOffset = 3;

std::vector<std::uint32_t> Colours(std::int32_t width, std::int32_t height, std::uint32_t seed, std::uint32_t mask) {
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t state = seed;
    for (std::uint32_t& colour : colours) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out.
        // The 24 bits that remain still fill the widest mask.
        colour = (state >> 8) & mask;
    }
    return colours;
}

// Colours as each depth holds them (testhost/pictures.h): 0xRRGGBB, 5-5-5, a grey level.
void* NewPictureOf(testhost::SimHost& host, std::int32_t width, std::int32_t height, std::uint32_t seed,
                   std::int32_t depth = 32) {
    testhost::PictureSpec spec;
    spec.width = width;
    spec.height = height;
    spec.depth = depth;
    const std::uint32_t mask = depth == 8 ? 0xFF : depth == 16 ? 0x7FFF : 0xFFFFFF;
    return host.NewPicture(spec, Colours(width, height, seed, mask));
}

// The depth of a picture the method reads (a destination stays at 32 bits).
std::int32_t ReadDepth(std::string_view parameter, ArgumentShape shape) {
    if (shape != ArgumentShape::LowDepthPictures || SameName(parameter, "DestImage")) return 32;
    // Besides the destination and the mask, every picture gets 16 bits, whether it is named Image
    // or Source.
    return SameName(parameter, "Mask") ? 8 : 16;
}

// An integer parameter by its name.
std::int32_t IntegerFor(std::string_view method, std::string_view parameter) {
    struct Named {
        std::string_view name;
        std::int32_t value;
    };
    // The copied area fits both pictures: 2 + 72 columns within 75 and 1 + 4 rows within 5 at the
    // destination, 1 + 72 and 0 + 4 at the source. Changing an offset means checking these sums
    // again.
    static constexpr Named kValues[] = {
        {"kind", 1},
        {"options", 1},
        {"LineLen", 72},
        {"hexlen", 3},
        {"linelen", 5},
        {"replacevalue", 63},
        {"mode", 1},
        {"DestX", 2},
        {"DestY", 1},
        {"SourceX", 1},
        {"SourceY", 0},
        {"Width", kPictureWidth - 3},
        {"Height", kPictureHeight - 1},
        {"offset", kBlockOffset},
        {"PixelByteSize", 2},
        {"AlphaValue", 200},
        {"Red", 255},
        {"Blue", 128},
        {"Green", 64},
    };
    // The block-to-picture methods size the picture by their own width and height.
    if (method.starts_with("Memoryblock")) {
        // Without this exact match, the table below would match Width regardless of case and
        // answer 72.
        if (parameter == "width") return kPictureWidth;
        if (parameter == "height") return kPictureHeight;
    }
    for (const Named& named : kValues) {
        if (SameName(named.name, parameter)) return named.value;
    }
    // Names not in the table get 1, among them ForeColour and MaskColour where they are declared
    // as integers.
    return 1;
}

// A block that holds the picture's pixels at the offset in any layout, each pixel up to 4 bytes apart.
void* NewBlock(testhost::SimHost& host) {
    // The size is 3 + 75 * 5 * 4 + 8 = 1511 bytes, which leaves 8 bytes after the last pixel of
    // the widest layout.
    std::string bytes(static_cast<std::size_t>(kBlockOffset + kPictureWidth * kPictureHeight * 4 + 8), '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return host.NewMemoryBlock(bytes);
}

void* NewLevels(testhost::SimHost& host, std::int32_t scale) {
    std::vector<std::int32_t> levels(256);
    // Rises from 0 and stays below the scale: with 205 the last entry is 255 * 205 / 256 = 204.
    for (std::int32_t i = 0; i < 256; ++i) levels[static_cast<std::size_t>(i)] = i * scale / 256;
    return host.NewIntegerArray(std::move(levels));
}

Arg ArgumentFor(testhost::SimHost& host, std::string_view method, const testhost::Parameter& parameter,
                std::size_t position, ArgumentShape shape) {
    switch (parameter.type) {
        case ValueType::String:
            return Arg(host.NewString(TextFor(method, parameter.name, shape), hostabi::TextEncodingUTF8));
        case ValueType::Integer: return Arg(IntegerFor(method, parameter.name));
        case ValueType::Color: return Arg::Color(SameName(parameter.name, "MaskColour") ? 0x00FFFFFFu : 0x00336699u);
        case ValueType::Boolean: return Arg(true);
        case ValueType::Picture:
            // A mask is read as grey levels; the destination, source and mask differ.
            return Arg::Object(NewPictureOf(host, kPictureWidth, kPictureHeight,
                                            7 + static_cast<std::uint32_t>(position),
                                            ReadDepth(parameter.name, shape)));
        case ValueType::MemoryBlock: return Arg::Object(NewBlock(host));
        // The position sets the scale, so the red, blue and green tables at positions 5, 6 and 7
        // get 205, 206 and 207 and differ from one another.
        case ValueType::IntegerArray: return Arg::Object(NewLevels(host, 200 + static_cast<std::int32_t>(position)));
        case ValueType::None: break;
    }
    return Arg(nullptr);
}

void DescribeObject(const testhost::SimHost& host, const void* object, std::string& out) {
    if (object == nullptr) {
        out += "nil";
        return;
    }
    // An object the call has released must not be read, so it is reported by a word instead of its
    // content.
    if (!host.IsLive(object)) {
        out += "dead";
        return;
    }
    // The pointer does not tell what kind of object it is, so text, pixels and block bytes are all
    // written for each one. Addresses are left out, as they would differ between runs.
    const std::string bytes = host.Bytes(static_cast<const hostabi::HostString*>(object));
    out += "text[" + bytes + "] encoding " +
           std::to_string(host.EncodingOf(static_cast<const hostabi::HostString*>(object)));
    const std::vector<std::uint32_t> pixels = host.Pixels(object);
    out += " pixels";
    for (std::uint32_t pixel : pixels) out += " " + std::to_string(pixel);
    out += " block[" + host.MemoryBlockBytes(object) + "]";
}

}  // namespace

std::vector<MethodCase> RegisteredCases(const testhost::SimHost& host) {
    std::vector<MethodCase> cases;
    // The cases point at the host's own records, so the registration lists must stay unchanged for
    // as long as the cases are used.
    for (const testhost::RegisteredMethod& method : host.Methods()) cases.push_back({"", &method});
    for (const testhost::RegisteredClass& extension : host.ClassExtensions()) {
        for (const testhost::RegisteredMethod& method : extension.methods)
            cases.push_back({extension.className, &method});
    }
    return cases;
}

CaseArguments SucceedingArguments(testhost::SimHost& host, const MethodCase& c, ArgumentShape shape) {
    CaseArguments arguments;
    // A declaration that could not be parsed yields neither instance nor arguments.
    if (!c.method->parsed) return arguments;
    const testhost::Declaration& declaration = *c.method->parsed;
    if (!c.className.empty()) {
        // The instance is the source of a copy into a block, else the destination.
        bool intoBlock = false;
        for (const testhost::Parameter& parameter : declaration.parameters) {
            intoBlock = intoBlock || parameter.type == ValueType::MemoryBlock;
        }
        // Seed 3 differs from the argument pictures, whose seeds start at 7. The receiver has no
        // parameter name, so "Source" stands in to give it the depth of a picture that is read.
        arguments.instance = Arg::Object(
            NewPictureOf(host, kPictureWidth, kPictureHeight, 3, intoBlock ? ReadDepth("Source", shape) : 32));
    }
    for (std::size_t i = 0; i < declaration.parameters.size(); ++i) {
        arguments.args.push_back(ArgumentFor(host, declaration.name, declaration.parameters[i], i, shape));
    }
    return arguments;
}

testhost::CallResult CallCase(testhost::SimHost& host, const MethodCase& c, const CaseArguments& arguments) {
    if (c.className.empty()) return host.Call(*c.method, arguments.args);
    // Needs the instance to be set, which SucceedingArguments does only for a parsed declaration.
    // The full declaration is passed because overloads share a name.
    return host.CallMethod(c.className, *arguments.instance, c.method->declaration, arguments.args);
}

std::string Outcome(const testhost::SimHost& host, const testhost::CallResult& result, const CaseArguments& arguments) {
    std::string out = "result ";
    switch (result.type) {
        case ValueType::String: DescribeObject(host, result.string, out); break;
        case ValueType::Picture: DescribeObject(host, result.object, out); break;
        case ValueType::None: out += "none"; break;
        default: out += std::to_string(result.integer); break;
    }
    // The arguments are described too because methods can write into them, as into a destination
    // picture or a block. Only string and object words are pointers; other words are printed as
    // numbers.
    auto describeArgument = [&](const Arg& arg) {
        out += "\nargument ";
        if (arg.kind() == Arg::Kind::String || arg.kind() == Arg::Kind::Object) {
            DescribeObject(host, reinterpret_cast<const void*>(arg.word()), out);
        } else {
            out += std::to_string(arg.word());
        }
    };
    if (arguments.instance) describeArgument(*arguments.instance);
    for (const Arg& arg : arguments.args) describeArgument(arg);
    return out;
}

// A numeric 0 or false counts as failure, so a method that can rightly answer 0 is not told apart
// from a failed one. A method without a result counts as failed whatever it did.
bool IsFailureValue(const testhost::CallResult& result) {
    switch (result.type) {
        case ValueType::String: return result.string == nullptr;
        case ValueType::Picture: return result.object == nullptr;
        case ValueType::None: return true;
        default: return result.integer == 0;
    }
}

}  // namespace qzrtest
