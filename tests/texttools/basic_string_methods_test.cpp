// ASCII tests, clearing in place, concatenation of binary strings and the whole-string conversions.
#include <optional>

#include "tests/texttools/text_tools_fixture.h"

namespace {

using namespace declarations::texttools;

// Exercises the plug-in's ASCII test, in-place clearing, concatenation and conversions to UTF-16
// and UTF-8 through the simulated host. Each test makes host strings with Text, passes them to the
// fixture's Call, which also fails the test if the call was not clean, and then reads the answer
// or the string's bytes back. Nil operands are passed as nullptr, and a nil result comes back as a
// null string. Tests of a missing service withhold it before their first call, since the plug-in
// keeps a service it has found.
struct AsciiCase {
    const char* what;
    std::optional<std::string_view> text;  // nothing: nil
    // The answers for modes 0, 1 and 2. In these rows mode 0 wants every byte at most 0x7F, mode 1
    // wants 0x20 to 0x7F, and mode 2 only refuses bytes below 0x20, so "abc\x80" passes mode 2
    // alone. Empty and nil texts fail all three.
    bool mode0, mode1, mode2;
};

// The zero-byte row needs its sv suffix: without it the view would stop before the zero and the
// row would test a plain "a".
const AsciiCase kAsciiCases[] = {
    {"empty", "", false, false, false},
    {"nil", std::nullopt, false, false, false},
    {"plain text", "Hello, world!", true, true, true},
    {"DEL counts as ASCII", "\x7f", true, true, true},
    {"space is the lowest printable", " ~", true, true, true},
    {"tab", "a\tb", true, false, false},
    {"line break", "a\r\n", true, false, false},
    {"zero byte", "a\0"sv, true, false, false},
    {"UTF-8 e acute", "\xc3\xa9", false, false, true},
    {"byte 0x80 alone", "abc\x80", false, false, true},
    {"byte 0xFF with a control byte", "\xff\x1f", false, false, false},
};

TEST_F(TextToolsTest, IsAsciiByMode) {
    for (const AsciiCase& c : kAsciiCases) {
        SCOPED_TRACE(c.what);
        // Every text is tagged TextEncodingNone, even the UTF-8 one, so the expected answers rest
        // on the bytes alone.
        hostabi::HostString* s = c.text ? Text(*c.text, hostabi::TextEncodingNone) : nullptr;
        EXPECT_EQ(Call(kIsAscii, {s}).boolean, c.mode0);
        EXPECT_EQ(Call(kIsAsciiMode, {s, 0}).boolean, c.mode0);
        EXPECT_EQ(Call(kIsAsciiMode, {s, 1}).boolean, c.mode1);
        EXPECT_EQ(Call(kIsAsciiMode, {s, 2}).boolean, c.mode2);
        // An unknown mode answers false whatever the text. 256 is among them because cut down to
        // one byte it would become mode 0 and accept "Hello, world!".
        for (std::int32_t mode : {3, 4, -1, INT32_MIN, INT32_MAX, 256}) {
            EXPECT_FALSE(Call(kIsAsciiMode, {s, mode}).boolean) << "mode " << mode;
        }
    }
}

TEST_F(TextToolsTest, ClearZeroesTheTextInPlace) {
    hostabi::HostString* s = Text("hello", hostabi::TextEncodingWindowsLatin1);
    // Taken just before the call, so the comparison below shows that clearing neither keeps nor
    // drops a reference.
    const int referencesBefore = host.RefCount(s);
    Call(kClear, {s});
    EXPECT_EQ(host.Bytes(s), std::string(5, '\0'));
    EXPECT_EQ(s->length, 5);
    EXPECT_EQ(host.EncodingOf(s), hostabi::TextEncodingWindowsLatin1);
    EXPECT_EQ(host.RefCount(s), referencesBefore);

    // Every holder of the string sees the zeros: it is the same string.
    hostabi::HostString* binary = Text("\x01\x02\x00\x03"sv, hostabi::TextEncodingNone);
    // The third of the four bytes is already zero: a clear that took a zero as the end of the text
    // would leave the 0x03 behind it.
    Call(kClear, {binary});
    EXPECT_EQ(host.Bytes(binary), std::string(4, '\0'));
}

TEST_F(TextToolsTest, ClearOfNilOrEmptyDoesNothing) {
    // There is no result to look at for nil; the check is the one inside Call, that the call ran
    // clean.
    Call(kClear, {nullptr});
    hostabi::HostString* empty = Text("");
    Call(kClear, {empty});
    EXPECT_EQ(host.Bytes(empty), "");
}

// The five declarations of concatenation, by operand count.
constexpr std::string_view kConcat[7] = {{}, {}, kConcat2, kConcat3, kConcat4, kConcat5, kConcat6};

TEST_F(TextToolsTest, ConcatenatesEveryOperandCountInOrder) {
    // Each operand has a different encoding, and some bytes are not valid in theirs, such as 0xFF
    // tagged ASCII. Any conversion on the way would change them, so equal bytes prove a raw join.
    const std::uint32_t encodings[] = {hostabi::TextEncodingUTF8,          hostabi::TextEncodingUTF16,
                                       hostabi::TextEncodingASCII,         hostabi::TextEncodingMacRoman,
                                       hostabi::TextEncodingWindowsLatin1, hostabi::TextEncodingUTF32};
    const std::string_view pieces[] = {"ab", "\0c"sv, "\xff", "d e", "\x80\x00"sv, "fgh"};
    // The count is also the index into kConcat, whose entries 0 and 1 are empty. For a count of 3
    // the expected bytes are 61 62 00 63 FF, with the embedded zero kept.
    for (int count = 2; count <= 6; ++count) {
        SCOPED_TRACE(count);
        std::vector<testhost::Arg> args;
        std::string expected;
        for (int i = 0; i < count; ++i) {
            args.emplace_back(Text(pieces[i], encodings[i]));
            expected += pieces[i];
        }
        const testhost::CallResult r = Call(kConcat[count], args, {.encoding = hostabi::TextEncodingNone});
        ASSERT_NE(r.string, nullptr);
        EXPECT_EQ(host.Bytes(r.string), expected);
        EXPECT_EQ(host.EncodingOf(r.string), hostabi::TextEncodingNone);
    }
}

TEST_F(TextToolsTest, ConcatenationSkipsNilAndGivesNilForNothing) {
    testhost::CallResult r = Call(kConcat[4], {nullptr, Text("ab"), nullptr, Text("cd")});
    ASSERT_NE(r.string, nullptr);
    EXPECT_EQ(host.Bytes(r.string), "abcd");

    // Empty operands count as nothing, just like nil, and a join of nothing is nil and not an
    // empty string.
    EXPECT_EQ(Call(kConcat[2], {Text(""), Text("")}).string, nullptr);
    EXPECT_EQ(Call(kConcat[2], {nullptr, nullptr}).string, nullptr);
    EXPECT_EQ(Call(kConcat[6], {nullptr, Text(""), nullptr, Text(""), nullptr, nullptr}).string, nullptr);
}

TEST_F(TextToolsTest, ConcatenationOfLongTexts) {
    // Together 1,048,579 bytes, with a nil between the two texts, so the second must land right
    // behind the first megabyte.
    const std::string a(1 << 20, 'a');
    const std::string b(3, 'b');
    const testhost::CallResult r = Call(kConcat[3], {Text(a), nullptr, Text(b)});
    ASSERT_NE(r.string, nullptr);
    EXPECT_EQ(host.Bytes(r.string), a + b);
}

TEST_F(TextToolsTest, ConcatenationWithoutTheHostsStringServicesIsNil) {
    host.Withhold("REALBuildString");
    EXPECT_EQ(Call(kConcat[2], {Text("a"), Text("b")}).string, nullptr);
}

TEST_F(TextToolsTest, ResultsTheHostCannotTagAreNil) {
    // Untagged, a result would carry whatever encoding the host gives new strings, and a UTF-16 one
    // would be converted from bytes read in that encoding: nil instead, and no string built, which a
    // host without REALUnlockString as well could not take back (the fixture finds any left alive). That
    // host first: once a service is found, the plug-in keeps it.
    host.Withhold("REALSetStringEncoding");
    for (const char* alsoWithheld : {"REALUnlockString", ""}) {
        SCOPED_TRACE(alsoWithheld);
        host.Withhold(alsoWithheld);
        // Read anew in each pass. The comparison after the four calls also catches a string that
        // was built and then released, which would leave nothing alive for the fixture to find.
        const int built = host.ServiceCalls("REALBuildString");
        EXPECT_EQ(Call(kConcat[2], {Text("a"), Text("b")}).string, nullptr);
        EXPECT_EQ(Call(kToHex, {Text("a")}).string, nullptr);
        EXPECT_EQ(Call(kToQp, {Text("a=b")}).string, nullptr);
        EXPECT_EQ(Call(kToHtml, {Text("a&b")}).string, nullptr);
        EXPECT_EQ(host.ServiceCalls("REALBuildString"), built);
        host.Provide(alsoWithheld);
    }
}

TEST_F(TextToolsTest, UnicodeStringConvertsToUtf16) {
    // The emoji lies beyond U+FFFF and takes two units, so the four characters become five units,
    // or ten bytes.
    const testhost::CallResult r =
        Call(kUnicode, {Text("a\u00e9\u20ac\U0001F600")}, {.encoding = hostabi::TextEncodingUTF16});
    ASSERT_NE(r.string, nullptr);
    EXPECT_EQ(host.Bytes(r.string), Utf16(u"a\u00e9\u20ac\U0001F600"));

    // The source's tag must be honoured: byte E9 is a whole character in WindowsLatin1 but only
    // the start of a sequence in UTF-8.
    const testhost::CallResult fromLatin1 =
        Call(kUnicode, {Text("\xe9", hostabi::TextEncodingWindowsLatin1)}, {.encoding = hostabi::TextEncodingUTF16});
    ASSERT_NE(fromLatin1.string, nullptr);
    EXPECT_EQ(host.Bytes(fromLatin1.string), Utf16(u"\u00e9"));
}

TEST_F(TextToolsTest, NativeStringConvertsToUtf8) {
    const testhost::CallResult r = Call(kNative, {Text(Utf16(u"Gr\u00fc\u00dfe"), hostabi::TextEncodingUTF16)},
                                        {.encoding = hostabi::TextEncodingUTF8});
    ASSERT_NE(r.string, nullptr);
    EXPECT_EQ(host.Bytes(r.string), "Grüße");

    const testhost::CallResult fromMac =
        Call(kNative, {Text("\x8e", hostabi::TextEncodingMacRoman)}, {.encoding = hostabi::TextEncodingUTF8});
    ASSERT_NE(fromMac.string, nullptr);
    EXPECT_EQ(host.Bytes(fromMac.string), "\u00e9");  // MacRoman 0x8E is e acute
}

TEST_F(TextToolsTest, ConversionsOfNilAreNil) {
    EXPECT_EQ(Call(kUnicode, {nullptr}).string, nullptr);
    EXPECT_EQ(Call(kNative, {nullptr}).string, nullptr);
}

// Even "abc", whose bytes would be the same in UTF-8, is not handed back unconverted: without the
// service both conversions give nil.
TEST_F(TextToolsTest, ConversionsWithoutTheServiceAreNil) {
    host.Withhold("REALConvertString");
    EXPECT_EQ(Call(kUnicode, {Text("abc")}).string, nullptr);
    EXPECT_EQ(Call(kNative, {Text("abc")}).string, nullptr);
}

}  // namespace
