// Byte-wise and character-wise comparison of host strings.
#include <optional>

#include "tests/texttools/text_tools_fixture.h"

namespace {

using namespace declarations::texttools;

struct ByteCase {
    const char* what;
    std::optional<std::string_view> a;  // nothing: nil
    std::optional<std::string_view> b;
    int expected;
};

// Each argument is the last bytes of a guarded page, so a read past either terminator faults.
const ByteCase kByteCases[] = {
    {"smaller last byte", "abc", "abd", -1},
    {"larger last byte", "abd", "abc", 1},
    {"equal texts", "same", "same", 0},
    {"empty and nil", "", std::nullopt, 0},
    {"nil and nil", std::nullopt, std::nullopt, 0},
    {"nil and text", std::nullopt, "a", -1},
    {"proper prefix is lower", "ab", "abc", -1},
    {"longer is higher", "abc", "ab", 1},
    {"bytes are unsigned", "\x80", "\x7f", 1},
    {"difference is clamped", "\x00"sv, "\xff", -1},
    {"difference is clamped the other way", "\xff", "\x01", 1},
    {"zero bytes take part", "a\0b"sv, "a\0c"sv, -1},
    {"zero bytes inside equal texts", "a\0b"sv, "a\0b"sv, 0},
    // The shorter text ends where the longer has a zero byte: the shorter is still the lower.
    {"prefix before a zero byte", "a", "a\0"sv, -1},
    {"prefix before a zero byte, swapped", "a\0"sv, "a", 1},
    {"first byte decides", "b", "abcdef", 1},
};

TEST_F(TextToolsTest, CompareBytes) {
    for (const ByteCase& c : kByteCases) {
        SCOPED_TRACE(c.what);
        hostabi::HostString* a = c.a ? Text(*c.a, hostabi::TextEncodingNone) : nullptr;
        hostabi::HostString* b = c.b ? Text(*c.b, hostabi::TextEncodingNone) : nullptr;
        EXPECT_EQ(Call(kCompareBytes, {a, b}).integer, c.expected);
    }
}

TEST_F(TextToolsTest, CompareBytesOfLongTextsFindsTheLastByte) {
    std::string longText(100000, 'x');
    std::string other = longText;
    other.back() = 'y';
    EXPECT_EQ(Call(kCompareBytes, {Text(longText), Text(other)}).integer, -1);
    EXPECT_EQ(Call(kCompareBytes, {Text(longText), Text(longText)}).integer, 0);
}

TEST_F(TextToolsTest, CompareCharactersAcrossEncodings) {
    hostabi::HostString* wordUtf16 = Text(Utf16(u"Grüße"), hostabi::TextEncodingUTF16);
    hostabi::HostString* wordUtf8 = Text("Grüße", hostabi::TextEncodingUTF8);
    EXPECT_EQ(Call(kCompareCharacters, {wordUtf16, wordUtf8}).integer, 0);
    EXPECT_NE(Call(kCompareBytes, {wordUtf16, wordUtf8}).integer, 0);

    // Code-point order, not the order of the bytes as stored: U+00E9 < U+0100, although the UTF-16 bytes
    // E9 00 sort above the UTF-8 bytes C4 80.
    hostabi::HostString* eAcute = Text(Utf16(u"\u00e9"), hostabi::TextEncodingUTF16);
    hostabi::HostString* aMacron = Text("\u0100", hostabi::TextEncodingUTF8);
    EXPECT_EQ(Call(kCompareCharacters, {eAcute, aMacron}).integer, -1);
    EXPECT_EQ(Call(kCompareCharacters, {aMacron, eAcute}).integer, 1);
    EXPECT_EQ(Call(kCompareBytes, {eAcute, aMacron}).integer, 1);

    // A single-byte code page against UTF-8.
    hostabi::HostString* latin1 = Text("caf\xe9", hostabi::TextEncodingWindowsLatin1);
    EXPECT_EQ(Call(kCompareCharacters, {latin1, Text("café")}).integer, 0);
    EXPECT_EQ(Call(kCompareCharacters, {latin1, Text("cafe")}).integer, 1);
}

TEST_F(TextToolsTest, CompareCharactersOfEqualEncodingsComparesBytes) {
    // Both UTF-16: the stored bytes decide, even where code-point order would differ.
    hostabi::HostString* a = Text(Utf16(u"\u0100"), hostabi::TextEncodingUTF16);  // 00 01
    hostabi::HostString* b = Text(Utf16(u"\u00ff"), hostabi::TextEncodingUTF16);  // FF 00
    EXPECT_EQ(Call(kCompareCharacters, {a, b}).integer, -1);
    EXPECT_EQ(Call(kCompareCharacters, {Text("abc"), Text("abd")}).integer, -1);
    EXPECT_EQ(Call(kCompareCharacters, {nullptr, nullptr}).integer, 0);
}

TEST_F(TextToolsTest, CompareCharactersWithNil) {
    EXPECT_EQ(Call(kCompareCharacters, {nullptr, Text("a")}).integer, -1);
    EXPECT_EQ(Call(kCompareCharacters, {Text("a"), nullptr}).integer, 1);
    EXPECT_EQ(Call(kCompareCharacters, {Text(""), nullptr}).integer, 0);
}

TEST_F(TextToolsTest, CompareCharactersWithoutConversionComparesEmptyTexts) {
    host.Withhold("REALConvertString");
    hostabi::HostString* a = Text(Utf16(u"x"), hostabi::TextEncodingUTF16);
    EXPECT_EQ(Call(kCompareCharacters, {a, Text("y")}).integer, 0);
}

TEST_F(TextToolsTest, CompareCharactersWithoutTheEncodingsIsTheFailureResult) {
    // Both codes would read as 0 (MacRoman) and compare the bytes of a UTF-16 and a UTF-8 text as they
    // are; without the codes neither way of comparing is known to be right.
    host.Withhold("REALGetStringEncoding");
    hostabi::HostString* b = Text(Utf16(u"b"), hostabi::TextEncodingUTF16);
    EXPECT_EQ(Call(kCompareCharacters, {b, Text("a")}).integer, 0);
    EXPECT_EQ(Call(kCompareCharacters, {Text("a"), b}).integer, 0);
}

}  // namespace
