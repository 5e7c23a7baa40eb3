// Character references, tag removal and readiness of TextToolsPlugin, called through the simulated host.
#include <span>

#include "tests/texttools/markup_cases.h"

namespace {

using namespace declarations::texttools;

constexpr std::uint32_t kUtf8 = hostabi::TextEncodingUTF8;
constexpr std::uint32_t kUtf16 = hostabi::TextEncodingUTF16;

// The escapes are the surrogate's two bytes in little-endian order, spliced between units that
// Utf16 has already turned into bytes.
const std::string kLoneHighSurrogate = Utf16(u"a") + "\x3d\xd8" + Utf16(u"b");  // a, U+D83D, b
// The length 4 is spelled out because the first byte is zero: built from a plain C string, this
// text would be empty.
const std::string kReversedPair(std::string_view("\x00\xde\x3d\xd8", 4));       // U+DE00 before U+D83D

// Rows without a fourth field are UTF-8 on input. Characters beyond U+FFFF arrive as two units and
// must leave as one number: U+1F600 is D83D DE00, and 0x10000 + (0x3D << 10) + 0x200 = 128512. A
// surrogate without its partner is written as its own value, so D83D alone gives 55357. An empty
// text gives nil, just as nil does.
const StringCase kEncodeCases[] = {
    {"markup and apostrophe", "Tom & Jerry's <b>", "Tom &amp; Jerry&#39;s &lt;b&gt;"},
    {"double quotes", "say \"hi\"", "say &quot;hi&quot;"},
    {"no-break space", "\u00a0", "&nbsp;"},
    {"e acute", "\u00e9", "&eacute;"},
    {"names are case-sensitive", "\u00c0\u00e0", "&Agrave;&agrave;"},
    {"no entity: decimal reference", "\u0100", "&#256;"},
    {"euro sign", "5 \u20ac", "5 &euro;"},
    {"long names are written", "\u03b5\u03d1\u03c5\u2135", "&epsilon;&thetasym;&upsilon;&alefsym;"},
    {"control characters, tab and line breaks stay", "a\tb\r\n\x01\x7f", "a\tb\r\n\x01\x7f"},
    {"C1 control", "\u0085", "&#133;"},
    {"last unit of the plane", "\uffff", "&#65535;"},
    {"character outside the plane: one reference", "x\U0001F600y", "x&#128512;y"},
    {"last code point", "\U0010FFFF", "&#1114111;"},
    {"lone surrogate keeps its value", kLoneHighSurrogate, "a&#55357;b", kUtf16},
    {"low before high is two lone units", kReversedPair, "&#56832;&#55357;", kUtf16},
    {"surrogate at the very end", "\x3d\xd8"sv, "&#55357;", kUtf16},
    {"plain text", "plain text", "plain text"},
    {"from Windows-1252", "caf\xe9 \x80", "caf&eacute; &euro;", hostabi::TextEncodingWindowsLatin1},
    {"empty", "", std::nullopt},
    {"nil", std::nullopt, std::nullopt},
};

// kUtf8 is the encoding asked of the result. The input keeps the encoding of its row, so the
// Windows-1252 and UTF-16 rows also cover the conversion on the way in.
TEST_F(MarkupTest, EncodesCharacterReferences) { ExpectCases(kToHtml, kEncodeCases, kUtf8); }

// A body, counted between the ampersand and the semicolon and including # and x, may have at most
// eight units: #x000041 is decoded, #x0000041 stays as text. The end of the text can stand in for
// the semicolon, a blank cannot. Digits are read up to the first character that is no digit, so
// #x4G gives 4, but a minus anywhere spoils the number. Values 0 and above 0x10FFFF leave the
// reference as it was. Two surrogate references side by side join into one character in the UTF-8
// result, while a lone one becomes U+FFFD.
const StringCase kDecodeCases[] = {
    {"one level only", "&amp;amp;", "&amp;"},
    {"named references", "&lt;&gt;&quot;&nbsp;&euro;", "<>\"\u00a0\u20ac"},
    {"decimal apostrophe", "&#39;", "'"},
    {"apos", "&apos;", "'"},
    {"hex", "&#x41;", "A"},
    {"hex digits of either case", "&#x4a;&#x4A;", "JJ"},
    {"capital X is no reference", "&#X41;", "&#X41;"},
    {"no semicolon, not a name", "AT&T", "AT&T"},
    {"no semicolon at the very end", "x &lt", "x <"},
    {"number without semicolon at the end", "&#65", "A"},
    {"no semicolon before the end", "&lt x", "&lt x"},
    {"zero", "&#0;", "&#0;"},
    {"hex zero", "&#x0;", "&#x0;"},
    {"minus", "&#-5;", "&#-5;"},
    {"minus after digits", "&#6-5;", "&#6-5;"},
    {"hex minus", "&#x-5;", "&#x-5;"},
    {"characters after the digits are ignored", "&#x4G;", "\x04"},
    {"letters after decimal digits", "&#65abc;", "A"},
    {"no digits", "&#;&#x;&#a;", "&#;&#x;&#a;"},
    {"empty body", "&;", "&;"},
    {"lone ampersands", "& && &", "& && &"},
    {"ampersand before a reference", "&&amp;", "&&"},
    {"names are case-sensitive", "&Agrave;&agrave;&AMP;", "\u00c0\u00e0&AMP;"},
    {"names of seven and eight units", "&epsilon;&thetasym;&upsilon;&alefsym;", "\u03b5\u03d1\u03c5\u2135"},
    {"body of nine units", "&thetasymx;", "&thetasymx;"},
    {"long body without semicolon", "&thetasymbol and more", "&thetasymbol and more"},
    {"value above 0xFFFF", "&#99999;", "\U0001869F"},
    {"first value above 0xFFFF", "&#65536;", "\U00010000"},
    {"hex beyond the plane", "&#x1F600;", "\U0001F600"},
    {"decimal beyond the plane", "&#128512;", "\U0001F600"},
    {"last code point", "&#1114111;&#x10FFFF;", "\U0010FFFF\U0010FFFF"},
    {"beyond the last code point", "&#1114112;&#x110000;", "&#1114112;&#x110000;"},
    {"seven hex digits", "&#x0000041;", "&#x0000041;"},
    {"leading zeros", "&#0065;&#x000041;", "AA"},
    {"a pair's two references", "&#55357;&#56832;", "\U0001F600"},
    {"lone surrogate reference", "&#55357;", "\ufffd"},
    {"non-ASCII text around references", "\u00e9t\u00e9 &amp; \u00e7a", "\u00e9t\u00e9 & \u00e7a"},
    {"plain text", "plain text", "plain text"},
    {"empty", "", std::nullopt},
    {"nil", std::nullopt, std::nullopt},
};

TEST_F(MarkupTest, DecodesCharacterReferences) { ExpectCases(kFromHtml, kDecodeCases, kUtf8); }

// The round trip holds because a raw ampersand becomes &amp; and decoding undoes one level only.
TEST_F(MarkupTest, DecodingUndoesEncoding) {
    const std::string text = "<p class=\"x\">Tom's caf\u00e9 \u2013 5 \u20ac, \u03b5 \u2264 \u03d1 \U0001F600</p>\t&";
    const std::optional<std::string> encoded = Result(kToHtml, {Text(text)}, kUtf8);
    ASSERT_TRUE(encoded.has_value());
    // Bytes 0x80 and 0xFF stand for text left unencoded: the en dash, for one, is E2 80 93 in
    // UTF-8. The assertion above must come first, since a nil result has nothing to dereference.
    EXPECT_EQ(encoded->find_first_of("<>\"'\x80\xff"), std::string::npos) << *encoded;
    EXPECT_EQ(Result(kFromHtml, {Text(*encoded)}, kUtf8), text);
}

TEST_F(MarkupTest, CodersOfLongTexts) {
    // Far beyond the first block: every growth keeps what was written.
    std::string text;
    std::string encoded;
    // One round adds 5 UTF-16 units to the text and 22 to its encoded form (1 + 8 + 4 + 9), so the
    // encoder ends at 440000 units from 100000.
    for (int i = 0; i < 20000; ++i) {
        text += "a\u00e9<\U0001F600";
        encoded += "a&eacute;&lt;&#128512;";
    }
    EXPECT_EQ(Result(kToHtml, {Text(text)}, kUtf8), encoded);
    EXPECT_EQ(Result(kFromHtml, {Text(encoded)}, kUtf8), text);
    // Ampersands without semicolons are no references, however many there are.
    const std::string ampersands(1 << 16, '&');
    // The result must equal the input of 65536 ampersands: a failed reference gives back its
    // ampersand alone, and the search goes on at the very next unit.
    EXPECT_EQ(Result(kFromHtml, {Text(ampersands)}, kUtf8), ampersands);
}

// Both optional fields keep "absent" apart from "empty": a replacement of "" still calls the
// method that takes one, and must remove the tag bytes without putting anything in their place.
struct TagCase {
    const char* what;
    std::string_view text;
    std::optional<std::string_view> replacement;  // nothing: the method without a replacement
    std::optional<std::string_view> expected;     // nothing: nil
};

// The rule is a depth count: '<' raises it, '>' lowers it unless it is 0, and neither bracket is
// written. Bytes at depth 0 are copied, bytes at a greater depth become one replacement. In
// a<<b>c>d with "-", b stands at depth 2 and c at depth 1, which gives a--d. A tag still open at
// the end swallows the rest, and a result without bytes comes back as nil.
const TagCase kTagCases[] = {
    {"tags removed", "<p>Hello <b>World</b></p>", std::nullopt, "Hello World"},
    {"one blank per byte inside", "a<i>b", " ", "a b"},
    {"one replacement per byte, not per tag", "a<br>c", "X", "aXXc"},
    {"stray > is dropped and opens nothing", "1 > 0 <br> 2", std::nullopt, "1  0  2"},
    {"stray > with a replacement", "1 > 0 <br> 2", "X", "1  0 XX 2"},
    {"nested brackets", "a<<b>c>d", std::nullopt, "ad"},
    {"nested brackets with a replacement", "a<<b>c>d", "-", "a--d"},
    {"unclosed tag", "a<b", std::nullopt, "a"},
    {"only a tag", "<br>", std::nullopt, std::nullopt},
    {"empty tag", "a<>b", "X", "ab"},
    {"replacement up to its first zero byte", "a<br>c", "X\0Y"sv, "aXXc"},
    {"empty replacement", "a<br>c", "", "ac"},
    {"replacement of several bytes", "<ab>", "xyz", "xyzxyz"},
    {"UTF-8 inside a tag: one replacement per byte", "<\u00e9>", "X", "XX"},
    {"UTF-8 outside tags", "caf\u00e9 <i>\u20ac</i>", std::nullopt, "caf\u00e9 \u20ac"},
    {"no tags", "plain", "X", "plain"},
    {"empty", "", std::nullopt, std::nullopt},
};

TEST_F(MarkupTest, RemovesTags) {
    for (const TagCase& c : kTagCases) {
        SCOPED_TRACE(c.what);
        const auto result = c.replacement ? Result(kRemoveTagsWith, {Text(c.text), Raw(*c.replacement)}, kUtf8)
                                          : Result(kRemoveTags, {Text(c.text)}, kUtf8);
        if (c.expected) {
            EXPECT_EQ(result, std::string(*c.expected));
        } else {
            EXPECT_EQ(result, std::nullopt);
        }
        // A nil replacement must act like the method without one, also where that method returns
        // nil.
        if (!c.replacement) {
            EXPECT_EQ(Result(kRemoveTagsWith, {Text(c.text), nullptr}, kUtf8), result) << "nil replacement";
        }
    }
}

TEST_F(MarkupTest, TagRemovalConvertsToUtf8First) {
    EXPECT_EQ(Result(kRemoveTags, {Text("caf\xe9<b>!", hostabi::TextEncodingWindowsLatin1)}, kUtf8), "caf\u00e9!");
    // In UTF-16 the bytes of these brackets have zero bytes between them. Since tags are matched
    // byte by byte, the text has to be UTF-8 before the scan starts.
    EXPECT_EQ(Result(kRemoveTags, {Text(Utf16(u"<i>\u00e9</i>"), kUtf16)}, kUtf8), "\u00e9");
    // The replacement too: one UTF-8 e acute per byte inside the tag.
    EXPECT_EQ(Result(kRemoveTagsWith, {Text("<ab>"), Text("\xe9", hostabi::TextEncodingWindowsLatin1)}, kUtf8),
              "\u00e9\u00e9");
    // A nil text gives nil whether or not there is a replacement to put in.
    EXPECT_EQ(Result(kRemoveTags, {nullptr}, kUtf8), std::nullopt);
    EXPECT_EQ(Result(kRemoveTagsWith, {nullptr, Text("X")}, kUtf8), std::nullopt);
}

TEST_F(MarkupTest, RemovesTagsOfLongTexts) {
    // Text that grows: every byte of a long tag becomes a replacement of three bytes.
    const std::string text = "<" + std::string(100000, 'a') + ">z";
    const std::optional<std::string> result = Result(kRemoveTagsWith, {Text(text), Text("xyz")}, kUtf8);
    std::string expected;
    for (int i = 0; i < 100000; ++i) expected += "xyz";
    EXPECT_EQ(result, expected + "z");
}

TEST_F(MarkupTest, RemovesTagsWhoseOutputOutgrowsTheText) {
    // Replaced bytes of a tag fill the block's room beyond the text, then a run of text needs more than
    // what is left: the block must grow by what the run needs. The first call of a fresh library, so
    // that no spare block of an earlier call gives room enough anyway.
    const std::string tagThenText = "<" + std::string(2000, 'x') + ">" + std::string(5000, 'y');
    std::string replaced;
    for (int i = 0; i < 2000; ++i) replaced += "RR";
    EXPECT_EQ(Result(kRemoveTagsWith, {Text(tagThenText), Text("RR")}, kUtf8), replaced + std::string(5000, 'y'));
}

struct ReadinessCase {
    const char* what;
    std::string_view text;
    std::uint32_t encoding;
    bool ready;
};

// A text is ready when its encoding keeps ASCII as single bytes and no byte is 0x80 or above or
// one of & " ' < >. The UTF-16 and raw rows hold harmless bytes, so there the encoding alone must
// decide. Control characters pass, in line with the encoder, which leaves them unchanged.
const ReadinessCase kReadinessCases[] = {
    {"ASCII letters tagged ASCII", "Plain text, 1 to 9.", hostabi::TextEncodingASCII, true},
    {"ASCII letters tagged UTF-8", "Plain text", kUtf8, true},
    {"tagged MacRoman", "Plain text", hostabi::TextEncodingMacRoman, true},
    {"tagged Windows-1252", "Plain text", hostabi::TextEncodingWindowsLatin1, true},
    {"empty text", "", kUtf8, true},
    {"control characters and DEL", "a\tb\r\n\x01\x7f", kUtf8, true},
    {"ampersand", "AT&T", kUtf8, false},
    {"double quote", "a\"b", kUtf8, false},
    {"apostrophe", "it's", kUtf8, false},
    {"less-than", "a<b", kUtf8, false},
    {"greater-than", "a>b", kUtf8, false},
    {"UTF-8 e acute", "caf\u00e9", kUtf8, false},
    {"byte 0x80", "\x80", hostabi::TextEncodingWindowsLatin1, false},
    {"ASCII letters tagged UTF-16", "Plain text", kUtf16, false},
    {"tagged UTF-32", "abcd", hostabi::TextEncodingUTF32, false},
    {"raw bytes", "abc", hostabi::TextEncodingNone, false},
};

TEST_F(MarkupTest, Readiness) {
    for (const ReadinessCase& c : kReadinessCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(kIsHtmlReady, {Text(c.text, c.encoding)}).boolean, c.ready);
    }
    // Nil counts as ready, like the empty text in the table.
    EXPECT_TRUE(Call(kIsHtmlReady, {nullptr}).boolean);
}

TEST_F(MarkupTest, ReadinessWithoutTheEncodingIsFalse) {
    // The code 0 is MacRoman, which would let the bytes be judged as if they were; unknown, no text is ready.
    host.Withhold("REALGetStringEncoding");
    EXPECT_FALSE(Call(kIsHtmlReady, {Text("Plain text")}).boolean);
    EXPECT_FALSE(Call(kIsHtmlReady, {Text(Utf16(u"Plain text"), kUtf16)}).boolean);
    // Nil has no encoding to ask for, so its answer stays true even without the host function.
    EXPECT_TRUE(Call(kIsHtmlReady, {nullptr}).boolean);
}

TEST_F(MarkupTest, CodersWithoutTheHostsConversionAreNil) {
    host.Withhold("REALConvertString");
    // With conversion at hand, this text would give a non-empty result from all three methods, so
    // nil here can come only from the withheld function. The methods must not fall back to
    // returning the text unconverted.
    for (std::string_view declaration : {kToHtml, kFromHtml, kRemoveTags}) {
        EXPECT_EQ(Result(declaration, {Text("a&amp;<b>")}, kUtf8), std::nullopt) << declaration;
    }
    EXPECT_EQ(Result(kRemoveTagsWith, {Text("a<b>"), Text("X")}, kUtf8), std::nullopt);
}

}  // namespace
