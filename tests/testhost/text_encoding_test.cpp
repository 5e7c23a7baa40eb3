// The simulated host's conversions (REALConvertString and the tests' Convert helper). Natively they run
// on iconv and on Windows on the Win32 code-page functions; this one table holds both to the same answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/abi.h"
#include "testhost/objects.h"
#include "testhost/text_encoding.h"

namespace {

using testhost::ConvertText;

// Checks ConvertText in two ways: a table of single conversions, compared byte for byte, and round
// trips that take each single-byte code page through a Unicode encoding and back. The table fixes
// the answers for malformed input, for characters the target lacks and for codes that are not
// known, while the round trips cover the bytes a table of examples leaves out. A last test ties
// the encoding codes to their names. The constants, Bytes and Repeat exist to keep the table's
// rows short.
constexpr std::uint32_t kUtf8 = hostabi::TextEncodingUTF8;
constexpr std::uint32_t kUtf16 = hostabi::TextEncodingUTF16;
constexpr std::uint32_t kUtf32 = hostabi::TextEncodingUTF32;
constexpr std::uint32_t kAscii = hostabi::TextEncodingASCII;
constexpr std::uint32_t kLatin1 = hostabi::TextEncodingWindowsLatin1;
constexpr std::uint32_t kMacRoman = hostabi::TextEncodingMacRoman;
constexpr std::uint32_t kNone = hostabi::TextEncodingNone;
// A code that IsKnownEncoding rejects. As source or as target it must make ConvertText return no
// value, which the table tells apart from an empty result.
constexpr std::uint32_t kUnknown = 0x0BAD;

// Takes a list of numbers because the tables need zero bytes: a std::string made from a plain
// literal ends at the first one, so "A\0" would lose half of a UTF-16 unit.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

// Spells out how many replacements a malformed input gives: the truncated sequence E2 82 has two
// bytes, so it expects two U+FFFD and not one for the whole sequence.
std::string Repeat(const std::string& bytes, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += bytes;
    return repeated;
}

struct ConversionCase {
    const char* what;
    std::uint32_t from;
    std::uint32_t to;
    std::string input;
    // No value means that the conversion itself must be refused. An empty string is an ordinary
    // success, as in the row "empty".
    std::optional<std::string> expected;
};

TEST(TextEncoding, ConvertsByTheSameRulesOnEveryPlatform) {
    const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
    const std::string fffd16 = Bytes({0xFD, 0xFF});  // and in UTF-16
    // UTF-16 and UTF-32 bytes are written low byte first. U+1F600, for example, is 0xF600 above
    // 0x10000; its upper ten bits give 0xD83D and its lower ten 0xDE00, hence 3D D8 00 DE. Where a
    // letter follows a hex escape the literal is split in two, because "\x80a" would be read as
    // one longer escape.
    const ConversionCase cases[] = {
        // Well-formed text, each way.
        {"UTF-8 to UTF-16", kUtf8, kUtf16, "A\xC3\xA9", Bytes({0x41, 0, 0xE9, 0})},
        {"UTF-16 to UTF-8", kUtf16, kUtf8, Bytes({0x41, 0, 0xE9, 0}), "A\xC3\xA9"},
        {"astral to UTF-16", kUtf8, kUtf16, "\xF0\x9F\x98\x80", Bytes({0x3D, 0xD8, 0x00, 0xDE})},
        {"astral to UTF-32", kUtf8, kUtf32, "\xF0\x9F\x98\x80", Bytes({0x00, 0xF6, 0x01, 0x00})},
        {"UTF-32 to UTF-16", kUtf32, kUtf16, Bytes({0x00, 0xF6, 0x01, 0x00, 0x41, 0, 0, 0}),
         Bytes({0x3D, 0xD8, 0x00, 0xDE, 0x41, 0})},
        {"euro to WindowsLatin1", kUtf8, kLatin1, "\xE2\x82\xAC", "\x80"},
        {"WindowsLatin1 0x9F", kLatin1, kUtf8, "\x9F", "\xC5\xB8"},
        {"e acute to MacRoman", kUtf8, kMacRoman, "\xC3\xA9", "\x8E"},
        {"MacRoman to UTF-8", kMacRoman, kUtf8, "\x8E\xA5", "\xC3\xA9\xE2\x80\xA2"},
        // The three MacRoman bytes whose characters the platforms' tables disagree on: Windows' answers.
        {"MacRoman 0xBD, 0xC6, 0xF0", kMacRoman, kUtf16, "\xBD\xC6\xF0", Bytes({0x26, 0x21, 0x06, 0x22, 0xFF, 0xF8})},
        {"ohm, increment and logo to MacRoman", kUtf16, kMacRoman, Bytes({0x26, 0x21, 0x06, 0x22, 0xFF, 0xF8}),
         "\xBD\xC6\xF0"},
        {"Greek omega and delta to MacRoman", kUtf16, kMacRoman, Bytes({0xA9, 0x03, 0x94, 0x03}), "??"},
        {"ASCII to UTF-16", kAscii, kUtf16, "Az", Bytes({0x41, 0, 0x7A, 0})},
        {"a byte-order mark is a character", kUtf8, kUtf16,
         "\xEF\xBB\xBF"
         "A",
         Bytes({0xFF, 0xFE, 0x41, 0})},
        {"zero bytes are characters", kUtf8, kUtf16, std::string("a\0b", 3), Bytes({0x61, 0, 0, 0, 0x62, 0})},
        {"empty", kUtf8, kUtf16, "", ""},
        // Malformed input: one U+FFFD per byte or unit that is not part of a well-formed character.
        {"bad continuation", kUtf8, kUtf16, "A\xC3(", Bytes({0x41, 0, 0xFD, 0xFF, 0x28, 0})},
        {"truncated sequence", kUtf8, kUtf16, "\xE2\x82", Repeat(fffd16, 2)},
        {"lone continuation", kUtf8, kUtf16,
         "\x80"
         "a",
         fffd16 + Bytes({0x61, 0})},
        {"overlong", kUtf8, kUtf16, "\xC0\x80", Repeat(fffd16, 2)},
        {"encoded surrogate", kUtf8, kUtf16, "\xED\xA0\x80", Repeat(fffd16, 3)},
        {"beyond U+10FFFF", kUtf8, kUtf16, "\xF4\x90\x80\x80", Repeat(fffd16, 4)},
        {"invalid lead bytes", kUtf8, kUtf32, "\xF8\xFE", Repeat(Bytes({0xFD, 0xFF, 0, 0}), 2)},
        {"lone high surrogate", kUtf16, kUtf8, Bytes({0x00, 0xD8, 0x41, 0}), replacement + "A"},
        {"lone low surrogate", kUtf16, kUtf8, Bytes({0x00, 0xDC}), replacement},
        {"odd UTF-16 byte", kUtf16, kUtf8, Bytes({0x41, 0, 0x42}), "A" + replacement},
        {"UTF-32 beyond U+10FFFF", kUtf32, kUtf8, Bytes({0, 0, 0x11, 0}), replacement},
        {"UTF-32 surrogate", kUtf32, kUtf8, Bytes({0, 0xD8, 0, 0}), replacement},
        {"partial UTF-32 unit", kUtf32, kUtf8, Bytes({0x41, 0, 0, 0, 0x42}), "A" + replacement},
        {"ASCII above 0x7F", kAscii, kUtf8, "A\x80\xFF", std::string("A") + Repeat(replacement, 2)},
        {"WindowsLatin1 undefined bytes", kLatin1, kUtf8, "\x81\x8D\x8F\x90\x9D", Repeat(replacement, 5)},
        {"malformed to a code page", kUtf8, kLatin1,
         "a\xFF"
         "b",
         "a?b"},
        // Characters the target lacks: one '?' each, never an approximation.
        {"A macron to WindowsLatin1", kUtf8, kLatin1, "\xC4\x80", "?"},
        {"e acute to ASCII", kUtf8, kAscii, "caf\xC3\xA9", "caf?"},
        {"astral to ASCII", kUtf8, kAscii, "\xF0\x9F\x98\x80!", "?!"},
        {"astral to MacRoman", kUtf8, kMacRoman, "\xF0\x9F\x98\x80", "?"},
        {"C1 control to WindowsLatin1", kUtf8, kLatin1, "\xC2\x81", "?"},
        {"euro to ASCII", kUtf8, kAscii, "\xE2\x82\xAC", "?"},
        // Raw bytes and identical codes keep the bytes; unknown codes give nothing.
        {"from None", kNone, kUtf16, "\xFF\x00", "\xFF\x00"},
        {"to None", kUtf16, kNone, Bytes({0x41, 0}), Bytes({0x41, 0})},
        {"same code keeps malformed bytes", kUtf8, kUtf8, "\xFF", "\xFF"},
        {"unknown target", kUtf8, kUnknown, "a", std::nullopt},
        {"unknown source", kUnknown, kUtf8, "a", std::nullopt},
    };
    for (const ConversionCase& c : cases) {
        const std::optional<std::string> converted = ConvertText(c.input, c.from, c.to);
        // Must be an ASSERT: once both sides agree on having a value, the test of converted below
        // also covers the dereference of c.expected. The price is that a mismatch here ends the
        // test and the later rows do not run.
        ASSERT_EQ(converted.has_value(), c.expected.has_value()) << c.what;
        if (converted) {
            // Compared through HexBytes so that zero bytes and malformed bytes can still be read
            // in the failure message.
            EXPECT_EQ(testhost::HexBytes(*converted), testhost::HexBytes(*c.expected)) << c.what;
        }
    }
}

// Every byte a single-byte code page defines comes back unchanged through UTF-8 and UTF-16: the
// platform's whole table is in use, not some part of it.
TEST(TextEncoding, SingleByteCodePagesRoundTripEveryDefinedByte) {
    struct CodePage {
        std::uint32_t encoding;
        int highestByte;
        // Bytes without a character in this page. The table above expects U+FFFD for them, which
        // cannot lead back to the byte it came from, so they are left out of the round trip.
        std::string undefined;
    };
    const CodePage pages[] = {
        {kAscii, 0x7F, ""},
        {kLatin1, 0xFF, "\x81\x8D\x8F\x90\x9D"},
        {kMacRoman, 0xFF, ""},
    };
    for (const CodePage& page : pages) {
        std::string all;
        // The counter is an int because a one-byte unsigned counter could not pass 0xFF and the
        // loop would not end.
        for (int b = 0; b <= page.highestByte; ++b) {
            // Byte 0 is included, as no page lists it as undefined. The strings built are 128
            // bytes long for ASCII, 251 for WindowsLatin1 (256 less 5) and 256 for MacRoman.
            if (page.undefined.find(static_cast<char>(b)) == std::string::npos) all.push_back(static_cast<char>(b));
        }
        // The same bytes go through each Unicode form separately, so a fault in one form's reading
        // or writing shows under its own name.
        for (std::uint32_t pivot : {kUtf8, kUtf16, kUtf32}) {
            const std::optional<std::string> unicode = ConvertText(all, page.encoding, pivot);
            ASSERT_TRUE(unicode.has_value());
            // EF BF BD is the replacement character as UTF-8 writes it, so this speaks for the
            // UTF-8 pass. In the other passes a replaced byte shows in the comparison after the
            // way back, where it no longer matches the original.
            EXPECT_EQ(unicode->find("\xEF\xBF\xBD"), std::string::npos) << testhost::EncodingName(page.encoding);
            const std::optional<std::string> back = ConvertText(*unicode, pivot, page.encoding);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(testhost::HexBytes(*back), testhost::HexBytes(all))
                << testhost::EncodingName(page.encoding) << " through " << testhost::EncodingName(pivot);
        }
    }
}

// A code added to the host's known encodings belongs in this list too, so that its name is proved
// to lead back to the same code. Names are also accepted in lower case, and a name that stands for
// no known encoding gives no value instead of a default.
TEST(TextEncoding, NamesAndCodes) {
    for (std::uint32_t code : {kNone, kAscii, kUtf8, kUtf16, kUtf32, kMacRoman, kLatin1}) {
        EXPECT_TRUE(testhost::IsKnownEncoding(code));
        // Compares the optional directly with the code: an empty optional is unequal to any
        // number, so a name that is not found fails the check without being dereferenced.
        EXPECT_EQ(testhost::EncodingFromName(testhost::EncodingName(code)), code);
    }
    EXPECT_FALSE(testhost::IsKnownEncoding(kUnknown));
    EXPECT_EQ(testhost::EncodingFromName("utf-16"), kUtf16);
    EXPECT_EQ(testhost::EncodingFromName("UTF-7"), std::nullopt);
}

}  // namespace
