// The code-page coders and the byte-order markers of TextToolsPlugin, called through the simulated host.
#include "tests/texttools/markup_cases.h"

namespace {

using namespace declarations::texttools;

constexpr std::uint32_t kNone = hostabi::TextEncodingNone;
constexpr std::uint32_t kUtf8 = hostabi::TextEncodingUTF8;

// Encoding: UTF-8 in, the code page's bytes out.
struct EncodeCase {
    const char* what;
    std::optional<std::string_view> text;
    std::optional<std::string_view> iso8859;  // nothing: nil
    std::optional<std::string_view> cp1252;
};

const EncodeCase kEncodeCases[] = {
    {"euro sign", "\u20ac", std::nullopt, "\x80"},
    {"e acute", "\u00e9", "\xe9", "\xe9"},
    {"unmappable characters vanish", "A\u00e9\u20acB",
     "A\xe9"
     "B",
     "A\xe9\x80"
     "B"},
    {"typographic characters", "\u201e\u2026\u0152\u0178\u2122", std::nullopt, "\x84\x85\x8c\x9f\x99"},
    {"C1 controls: Windows-1252 drops them", "\u0080\u0081\u0085\u009f", "\x80\x81\x85\x9f", std::nullopt},
    {"zero unit is byte 0", "a\0b"sv, "a\0b"sv, "a\0b"sv},
    {"last byte", "\u00ff", "\xff", "\xff"},
    {"outside the plane: both units dropped", "x\U0001F600y", "xy", "xy"},
    {"no character of the page", "\u0100\u4e2d", std::nullopt, std::nullopt},
    {"empty", "", std::nullopt, std::nullopt},
    {"nil", std::nullopt, std::nullopt, std::nullopt},
};

TEST_F(MarkupTest, EncodesToCodePages) {
    for (const EncodeCase& c : kEncodeCases) {
        SCOPED_TRACE(c.what);
        hostabi::HostString* text = c.text ? Text(*c.text) : nullptr;
        const auto toOptional = [](std::optional<std::string_view> v) {
            return v ? std::optional<std::string>(*v) : std::nullopt;
        };
        EXPECT_EQ(Result(kToIso, {text}, kNone), toOptional(c.iso8859));
        EXPECT_EQ(Result(kToCp1252, {text}, kNone), toOptional(c.cp1252));
    }
    // Any encoding the host can convert from.
    EXPECT_EQ(Result(kToCp1252, {Text(Utf16(u"\u20ac1"), hostabi::TextEncodingUTF16)}, kNone),
              "\x80"
              "1");
    EXPECT_EQ(Result(kToIso, {Text("\x8e", hostabi::TextEncodingMacRoman)}, kNone), "\xe9");
}

// Decoding: raw bytes in (their tag is ignored), UTF-8 out.
const StringCase kCp1252DecodeCases[] = {
    {"euro sign", "\x80", "\u20ac", kNone},
    {"undefined byte is U+0000", "\x81", "\0"sv, kNone},
    {"all five undefined bytes", "\x81\x8d\x8f\x90\x9d", "\0\0\0\0\0"sv, kNone},
    {"typographic characters", "\x84\x85\x8c\x9f\x99", "\u201e\u2026\u0152\u0178\u2122", kNone},
    {"the tag is ignored", "\xc3\xa9", "\u00c3\u00a9", kUtf8},
    {"Latin-1 half", "caf\xe9 \xa0\xff", "caf\u00e9 \u00a0\u00ff", kNone},
    {"empty", "", std::nullopt, kNone},
    {"nil", std::nullopt, std::nullopt, kNone},
};

const StringCase kIsoDecodeCases[] = {
    {"0x80 is a C1 control", "\x80", "\u0080", kNone},
    {"every byte is its code point", "\x81\x9f\xa0\xe9\xff", "\u0081\u009f\u00a0\u00e9\u00ff", kNone},
    {"zero byte", "a\0b"sv, "a\0b"sv, kNone},
    {"the tag is ignored", "\xc3\xa9", "\u00c3\u00a9", kUtf8},
    {"empty", "", std::nullopt, kNone},
    {"nil", std::nullopt, std::nullopt, kNone},
};

TEST_F(MarkupTest, DecodesFromCodePages) {
    ExpectCases(kFromCp1252, kCp1252DecodeCases, kUtf8);
    ExpectCases(kFromIso, kIsoDecodeCases, kUtf8);
}

TEST_F(MarkupTest, CodePageRoundTripOfEveryByte) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
    for (int copies = 0; copies < 12; ++copies) everyByte += everyByte;  // 1 MiB: the blocks are sized, not grown
    std::string cp1252Back = everyByte;
    for (char& byte : cp1252Back) {
        for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
            if (static_cast<unsigned char>(byte) == undefined) byte = 0;  // decoded as U+0000
        }
    }
    const std::optional<std::string> iso = Result(kFromIso, {Raw(everyByte)}, kUtf8);
    ASSERT_TRUE(iso.has_value());
    EXPECT_EQ(Result(kToIso, {Text(*iso)}, kNone), everyByte);
    const std::optional<std::string> cp1252 = Result(kFromCp1252, {Raw(everyByte)}, kUtf8);
    ASSERT_TRUE(cp1252.has_value());
    EXPECT_EQ(Result(kToCp1252, {Text(*cp1252)}, kNone), cp1252Back);
}

struct DetectCase {
    const char* what;
    std::optional<std::string_view> bytes;
    std::int32_t kind;
};

const DetectCase kDetectCases[] = {
    {"UTF-8",
     "\xef\xbb\xbf"
     "A",
     1},
    {"UTF-8 alone", "\xef\xbb\xbf", 1},
    {"UTF-16 little-endian",
     "\xff\xfe"
     "A\0"sv,
     4},
    {"UTF-16 big-endian", "\xfe\xff\0A"sv, 3},
    {"UTF-32 little-endian before UTF-16", "\xff\xfe\0\0"sv, 7},
    {"UTF-32 big-endian", "\0\0\xfe\xff"sv, 6},
    {"three bytes are not UTF-32", "\xff\xfe\0"sv, 4},
    {"UTF-32 big-endian cut short", "\0\0\xfe"sv, 0},
    {"UTF-8 cut short", "\xef\xbb", 0},
    {"one byte", "\xfe", 0},
    {"no marker", "abcd", 0},
    {"empty", "", 0},
    {"nil", std::nullopt, 0},
};

TEST_F(MarkupTest, DetectsMarkers) {
    for (const DetectCase& c : kDetectCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(kDetectMarkers, {c.bytes ? Raw(*c.bytes) : nullptr}).integer, c.kind);
    }
}

struct MarkerCase {
    std::int32_t kind;
    std::optional<std::string_view> bytes;  // nothing: nil
    std::uint32_t encoding;
};

// The UTF-16 markers reach the host tagged UTF-16 and come back as its UTF-8: U+FEFF and U+FFFE.
const MarkerCase kMarkerCases[] = {
    {0, std::nullopt, kNone},
    {1, "\xef\xbb\xbf", kUtf8},
    {2, "\xef\xbb\xbf", kUtf8},
    {3, "\xef\xbf\xbe", kUtf8},
    {4, "\xef\xbb\xbf", kUtf8},
    {5, "\xff\xfe\0\0"sv, hostabi::TextEncodingUTF32},
    {6, "\0\0\xfe\xff"sv, hostabi::TextEncodingUTF32},
    {7, "\xff\xfe\0\0"sv, hostabi::TextEncodingUTF32},
    {8, std::nullopt, kNone},
    {-1, std::nullopt, kNone},
    {INT32_MIN, std::nullopt, kNone},
    {INT32_MAX, std::nullopt, kNone},
};

TEST_F(MarkupTest, ReturnsMarkers) {
    for (const MarkerCase& c : kMarkerCases) {
        SCOPED_TRACE(c.kind);
        const std::optional<std::string> marker = Result(kGetMarkers, {c.kind}, c.encoding);
        EXPECT_EQ(marker, c.bytes ? std::optional<std::string>(*c.bytes) : std::nullopt);
    }
}

TEST_F(MarkupTest, CodePagesWithoutTheHostsConversion) {
    host.Withhold("REALConvertString");
    EXPECT_EQ(Result(kToIso, {Text("abc")}, kNone), std::nullopt);
    EXPECT_EQ(Result(kToCp1252, {Text("abc")}, kNone), std::nullopt);
    // Decoding builds its result as UTF-16, which only the host's conversion turns into a string.
    EXPECT_EQ(Result(kFromIso, {Raw("abc")}, kUtf8), std::nullopt);
}

}  // namespace
