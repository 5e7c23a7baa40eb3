// URL escapes and quoted-printable, called through the simulated host.
#include "tests/texttools/text_tools_fixture.h"

namespace {

using namespace declarations::texttools;

class EscapeMethodsTest : public TextToolsTest {
  protected:
    std::optional<std::string> ToUrl(std::string_view s, std::int32_t options) {
        return Result(kToUrlWith, {Raw(s), options}, hostabi::TextEncodingASCII);
    }
    std::optional<std::string> FromUrl(std::string_view s, std::int32_t options) {
        return Result(kFromUrlWith, {Raw(s), options}, hostabi::TextEncodingNone);
    }
    std::optional<std::string> ToQp(std::string_view s, std::int32_t lineLength) {
        return Result(kToQpWith, {Raw(s), lineLength}, hostabi::TextEncodingASCII);
    }
    std::optional<std::string> FromQp(std::string_view s) {
        return Result(kFromQp, {Raw(s)}, hostabi::TextEncodingASCII);
    }
    void TearDown() override {
        Call(kToQp, {nullptr});  // every test leaves the process-wide line length as it was at load
        TextToolsTest::TearDown();
    }
};

// Letters with a byte that some coder treats specially now and then, so that long plain stretches and
// their ends fall at every position: text as coders mostly see it.
std::string TextLike(std::size_t size, std::mt19937& random) {
    static constexpr std::string_view kSpecial = " \r\n=%+\t~\xc3\xa9\x00"sv;
    std::string text(size, 'a');
    for (char& c : text) {
        const std::uint32_t pick = random() % 64;
        c = pick < kSpecial.size() * 2 ? kSpecial[pick % kSpecial.size()] : static_cast<char>('a' + pick % 26);
    }
    return text;
}

struct UrlCase {
    std::string_view text;
    std::int32_t options;
    std::string_view expected;
};

TEST_F(EscapeMethodsTest, UrlEncodingByOption) {
    const UrlCase cases[] = {
        {"a b+c", 0, "a%20b+c"},
        {"a b+c", 1, "a+b%2Bc"},
        {"a b+c", 3, "a+b%2Bc"},  // only bit 0 counts
        {"a b+c", 2, "a%20b+c"},
        {"@!*-._azAZ09", 0, "@!*-._azAZ09"},
        {"~/", 0, "%7E%2F"},
        {"\"#$%&'(),:;<=>?[\\]^`{|}\x7f", 0,
         "%22%23%24%25%26%27%28%29%2C%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D%7F"},
        {"\x00\x1f"sv, 0, "%00%1F"},
        {"caf\xc3\xa9", 0, "caf%C3%A9"},
        {"\x80\xff", 1, "%80%FF"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToUrl(c.text, c.options), c.expected);
    }
    EXPECT_EQ(Result(kToUrl, {Text("a b+c")}, hostabi::TextEncodingASCII), "a%20b+c");
    EXPECT_EQ(Result(kToUrl, {Text("")}, hostabi::TextEncodingASCII), std::nullopt);
    EXPECT_EQ(Result(kToUrl, {nullptr}, hostabi::TextEncodingASCII), std::nullopt);
}

TEST_F(EscapeMethodsTest, UrlDecodingIsLenient) {
    const UrlCase cases[] = {
        {"a+b%2Bc", 1, "a b+c"},
        {"a%20b+c", 1, "a b c"},
        {"a%20b+c", 0, "a b+c"},
        {"a+b%2Bc", 0, "a+b+c"},
        {"%41%42", 0, "AB"},
        {"%4a%4A", 0, "JJ"},
        {"%4G", 0, "\x40"},
        {"%zz", 0, "\0"sv},
        {"ab%", 0, "ab\0"sv},
        {"ab%4", 0, "ab\x40"},
        {"%%41", 0,
         "\x04"
         "1"},  // the second % is read as the first escape's digit 0
        {"caf%C3%A9", 0, "caf\xc3\xa9"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FromUrl(c.text, c.options), c.expected);
    }
    EXPECT_EQ(Result(kFromUrl, {Text("a+b%21")}, hostabi::TextEncodingNone), "a+b!");
    EXPECT_EQ(Result(kFromUrl, {nullptr}, hostabi::TextEncodingNone), std::nullopt);
}

TEST_F(EscapeMethodsTest, UrlRoundTripsRandomBytes) {
    std::mt19937 random(5);
    for (std::size_t size : {1, 2, 16, 31, 1000, 50000}) {
        for (const std::string& bytes : {RandomBytes(size, random), TextLike(size, random)}) {
            for (std::int32_t options : {0, 1}) {
                const std::optional<std::string> escaped = ToUrl(bytes, options);
                ASSERT_TRUE(escaped);
                EXPECT_EQ(FromUrl(*escaped, options), bytes) << size << " " << options;
            }
        }
    }
}

struct QpCase {
    const char* what;
    std::string_view text;
    std::string_view expected;
};

TEST_F(EscapeMethodsTest, QuotedPrintableEncoding) {
    const QpCase cases[] = {
        {"a final soft break", "abc", "abc=\r\n"},
        {"no soft break after a line break", "abc\r\n", "abc\r\n"},
        {"a blank before a break is escaped", "abc \r\n", "abc=20\r\n"},
        {"a tab before a break is escaped", "abc\t\n", "abc=09\r\n"},
        {"a blank at the very end stays", "abc ", "abc =\r\n"},
        {"blanks inside stay", "a  b", "a  b=\r\n"},
        {"every break is CR LF", "a\nb\rc\n\rd\r\ne", "a\r\nb\r\nc\r\nd\r\ne=\r\n"},
        {"two breaks", "a\r\r\n\n", "a\r\n\r\n\r\n"},
        {"escaped bytes", "=\x7f\xc3\xa9\x00\x1f"sv, "=3D=7F=C3=A9=00=1F=\r\n"},
        {"literals at the edges", "!<>~", "!<>~=\r\n"},
    };
    for (const QpCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToQp(c.text, 72), c.expected);
    }
    EXPECT_EQ(Result(kToQp, {Text("")}, hostabi::TextEncodingASCII), std::nullopt);
    EXPECT_EQ(Result(kToQp, {nullptr}, hostabi::TextEncodingASCII), std::nullopt);
}

TEST_F(EscapeMethodsTest, QuotedPrintableLinesStopBeforeTheLimit) {
    const std::string letters(100, 'x');
    EXPECT_EQ(ToQp(letters, 72), std::string(70, 'x') + "=\r\n" + std::string(30, 'x') + "=\r\n");
    // An escape is never split: it moves to the next line when it would reach the last column but one.
    EXPECT_EQ(ToQp(std::string(68, 'x') + "=", 72), std::string(68, 'x') + "=\r\n=3D=\r\n");
    EXPECT_EQ(ToQp(std::string(67, 'x') + "=", 72), std::string(67, 'x') + "=3D=\r\n");
    EXPECT_EQ(ToQp("abcdefgh", 6), "abcd=\r\nefgh=\r\n");
    // Below 5 the rule still applies as written: with 2, every character follows a soft break.
    EXPECT_EQ(ToQp("ab", 2), "=\r\na=\r\nb=\r\n");
    // Long random texts: no line is longer than 70 characters before its = or break.
    std::mt19937 random(3);
    const std::optional<std::string> encoded = ToQp(RandomBytes(20000, random), 72);
    ASSERT_TRUE(encoded);
    std::size_t lineStart = 0;
    for (std::size_t at = encoded->find("\r\n"); at != std::string::npos; at = encoded->find("\r\n", lineStart)) {
        const std::size_t length = at - lineStart;
        const bool soft = length > 0 && (*encoded)[at - 1] == '=';
        EXPECT_LE(length - (soft ? 1 : 0), 70u);
        lineStart = at + 2;
    }
    EXPECT_EQ(lineStart, encoded->size());
}

TEST_F(EscapeMethodsTest, QuotedPrintableGrowsPastItsFirstBlock) {
    // A megabyte of bytes that are all escaped: the output is three times the input and more, so the block
    // the coder starts with (the input's length and 1024 bytes) grows several times.
    std::mt19937 random(5);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(0x80 | random() % 128);
    const std::optional<std::string> encoded = ToQp(bytes, 72);
    ASSERT_TRUE(encoded);
    // 23 escapes a line, each line ending in a soft break.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string expected;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        expected += {'=', kDigits[byte >> 4], kDigits[byte & 0xF]};
        if (i % 23 == 22 || i + 1 == bytes.size()) expected += "=\r\n";
    }
    EXPECT_EQ(encoded->size(), expected.size());
    EXPECT_TRUE(*encoded == expected);
    EXPECT_EQ(FromQp(*encoded), bytes);
}

TEST_F(EscapeMethodsTest, QuotedPrintableLineLengthCarriesOver) {
    const std::string letters(100, 'x');
    const std::string at40 =
        std::string(38, 'x') + "=\r\n" + std::string(38, 'x') + "=\r\n" + std::string(24, 'x') + "=\r\n";
    EXPECT_EQ(ToQp(letters, 40), at40);
    EXPECT_EQ(ToQp(letters, 0), at40);  // 0 and 1 keep the length of the last call
    EXPECT_EQ(ToQp(letters, 1), at40);
    EXPECT_EQ(ToQp(letters, -5), at40);
    EXPECT_EQ(Result(kToQpWith, {nullptr, 50}, hostabi::TextEncodingASCII), std::nullopt);  // nil still sets it
    EXPECT_EQ(ToQp(letters, 0), std::string(48, 'x') + "=\r\n" + std::string(48, 'x') + "=\r\n" + "xxxx=\r\n");
    // The one-argument form sets 72 again.
    EXPECT_EQ(Result(kToQp, {Raw(letters)}, hostabi::TextEncodingASCII),
              std::string(70, 'x') + "=\r\n" + std::string(30, 'x') + "=\r\n");
    EXPECT_EQ(ToQp(letters, 0), std::string(70, 'x') + "=\r\n" + std::string(30, 'x') + "=\r\n");
}

TEST_F(EscapeMethodsTest, QuotedPrintableDecoding) {
    const QpCase cases[] = {
        {"a soft break joins", "ab=\r\ncd", "abcd"},
        {"a soft break with LF alone", "ab=\ncd", "abcd"},
        {"escapes", "=41=42", "AB"},
        {"lower-case escapes", "=c3=a9", "\xc3\xa9"},
        {"an escape cut at the end", "ab=4", "ab"},
        {"= at the end", "ab=", "ab"},
        {"a bad escape is dropped whole", "a=4Gb=G4c", "abc"},
        {"= and blanks drop up to the break", "ab= junk\r\ncd", "abcd"},
        {"= and a tab drop up to LF CR", "ab=\tjunk\n\rcd", "abcd"},
        {"= and a blank at the very end", "ab= ", "ab"},
        {"= and a blank with no break after", "ab= xyz", "ab"},
        {"CR LF, LF CR, lone CR and lone LF", "a\r\nb\n\rc\rd\ne", "a\nb\nc\nd\ne"},
        {"CR CR is two breaks", "a\r\rb", "a\n\nb"},
        {"trailing blanks are kept", "a \t\r\nb", "a \t\nb"},
        {"8-bit bytes pass", "\xe9=", "\xe9"},
    };
    for (const QpCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FromQp(c.text), c.expected);
    }
    EXPECT_EQ(FromQp("=\r\n"), std::nullopt);  // nothing decoded is nil
    EXPECT_EQ(Result(kFromQp, {nullptr}, hostabi::TextEncodingASCII), std::nullopt);
}

TEST_F(EscapeMethodsTest, QuotedPrintableRoundTripsWithBreaksAsLf) {
    std::mt19937 random(9);
    for (std::size_t size : {1, 2, 70, 71, 500, 100000}) {
        for (std::int32_t lineLength : {72, 10, 76, 200}) {
            for (const std::string& bytes : {RandomBytes(size, random), TextLike(size, random)}) {
                std::string expected;  // every line break, CR LF, LF CR or lone, becomes one LF
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    const char c = bytes[i];
                    if (c == '\r' || c == '\n') {
                        if (i + 1 < bytes.size() && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n') &&
                            bytes[i + 1] != c) {
                            ++i;
                        }
                        expected += '\n';
                    } else {
                        expected += c;
                    }
                }
                const std::optional<std::string> encoded = ToQp(bytes, lineLength);
                ASSERT_TRUE(encoded);
                EXPECT_EQ(FromQp(*encoded), expected) << size << " " << lineLength;
            }
        }
    }
}

}  // namespace
