// Bit-wise operations with a repeated key, counting, replacing non-printable bytes and the three hex forms,
// called through the simulated host. String storage ends at a no-access page (the host's guard pages), so
// a read past any argument's terminating zero faults.
#include "tests/texttools/text_tools_fixture.h"

namespace {

using namespace declarations::texttools;

using ByteMethodsTest = TextToolsTest;

// The rule written out: a[i] OP key[i mod key length], an empty key as the byte 0.
std::string Expected(char operation, std::string_view a, std::string_view key) {
    if (key.empty()) key = "\0"sv;
    std::string out(a);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char k = key[i % key.size()];
        out[i] = operation == '&' ? (a[i] & k) : operation == '|' ? (a[i] | k) : (a[i] ^ k);
    }
    return out;
}

TEST_F(ByteMethodsTest, BitwiseOperationsRepeatTheKey) {
    struct Operation {
        std::string_view declaration;
        char symbol;
    };
    const Operation operations[] = {{kAnd, '&'}, {kOr, '|'}, {kXor, '^'}};
    std::mt19937 random(7);
    // Key lengths of the register-wide paths (1, 2, 4, 8, 16, at least the text), the others, and texts of
    // odd lengths around the SIMD block and the key-pattern buffer.
    for (std::size_t textSize : {1, 3, 5, 7, 15, 16, 17, 33, 100, 4095, 4097, 9000}) {
        for (std::size_t keySize : {0, 1, 2, 3, 4, 5, 7, 8, 16, 100, 2049, 5000, 10000}) {
            const std::string a = RandomBytes(textSize, random);
            const std::string key = RandomBytes(keySize, random);
            for (const Operation& operation : operations) {
                SCOPED_TRACE(::testing::Message() << operation.symbol << " text " << textSize << " key " << keySize);
                EXPECT_EQ(Result(operation.declaration, {Raw(a), Raw(key)}, hostabi::TextEncodingNone),
                          Expected(operation.symbol, a, key));
            }
        }
    }
}

TEST_F(ByteMethodsTest, BitwiseOperationsOnTheExamples) {
    // A 3-byte key over 7 bytes uses the key bytes 0, 1, 2, 0, 1, 2, 0.
    EXPECT_EQ(Result(kAnd, {Raw("\xff\xff\xff\xff\xff\xff\xff"), Raw("\x01\x02\x04")}, hostabi::TextEncodingNone),
              "\x01\x02\x04\x01\x02\x04\x01");
    EXPECT_EQ(Result(kXor, {Raw("hello"), Raw("hello")}, hostabi::TextEncodingNone), std::string(5, '\0'));
    const std::optional<std::string> once = Result(kXor, {Text("secret text"), Raw("k3y")}, hostabi::TextEncodingNone);
    ASSERT_TRUE(once);
    EXPECT_EQ(Result(kXor, {Raw(*once), Raw("k3y")}, hostabi::TextEncodingNone), "secret text");
    // An empty key is the byte 0; a nil key or text, and an empty text, give nil.
    EXPECT_EQ(Result(kOr, {Text("abc"), Text("")}, hostabi::TextEncodingNone), "abc");
    EXPECT_EQ(Result(kXor, {Text("abc"), Text("")}, hostabi::TextEncodingNone), "abc");
    EXPECT_EQ(Result(kAnd, {Text("abc"), Text("")}, hostabi::TextEncodingNone), std::string(3, '\0'));
    EXPECT_EQ(Result(kOr, {Text("abc"), nullptr}, hostabi::TextEncodingNone), std::nullopt);
    EXPECT_EQ(Result(kOr, {nullptr, Text("abc")}, hostabi::TextEncodingNone), std::nullopt);
    EXPECT_EQ(Result(kOr, {Text(""), Text("abc")}, hostabi::TextEncodingNone), std::nullopt);
}

TEST_F(ByteMethodsTest, CountsNonOverlappingMatches) {
    struct Case {
        std::optional<std::string_view> s, find;
        std::int32_t count;
    };
    const Case cases[] = {
        {"aaaa", "aa", 2},        {"aaaaa", "aa", 2},      {"abcabcab", "abc", 2}, {"abc", "x", 0},
        {"abc", "abcd", 0},       {"abc", "", 0},          {"", "a", 0},           {std::nullopt, "a", 0},
        {"abc", std::nullopt, 0}, {"a\0b\0"sv, "\0"sv, 2}, {"ABab", "ab", 1},      {"xyzzyzzy", "zzy", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.s ? *c.s : "nil") << " / " << (c.find ? *c.find : "nil"));
        EXPECT_EQ(Call(kCountOccurrences, {c.s ? Raw(*c.s) : nullptr, c.find ? Raw(*c.find) : nullptr}).integer,
                  c.count);
    }
    // Long texts through the block-wise search, against the rule.
    const std::string text = std::string(1000, 'a') + "ab" + std::string(37, 'b') + "aab";
    EXPECT_EQ(Call(kCountOccurrences, {Raw(text), Raw("aa")}).integer, 501);  // 1001 a in a row, then the final aab
    EXPECT_EQ(Call(kCountOccurrences, {Raw(text), Raw("ab")}).integer, 2);
    EXPECT_EQ(Call(kCountOccurrences, {Raw(text), Raw("b")}).integer, 39);
    // A one-byte find over texts of whole rounds of the block-wise count and a tail after them.
    for (std::int32_t size : {4080, 4081, 4095, 4096, 8160, 8161, 8175}) {
        EXPECT_EQ(Call(kCountOccurrences, {Raw(std::string(static_cast<std::size_t>(size), 'a')), Raw("a")}).integer,
                  size);
    }
}

TEST_F(ByteMethodsTest, ReplacesEveryNonPrintableByte) {
    // The default is a dot, for the tab, the line break and each byte of UTF-8 é; DEL stays.
    EXPECT_EQ(Result(kReplaceNonPrintable, {Text("a\tb\nc\xc3\xa9\x7f")}, hostabi::TextEncodingASCII), "a.b.c..\x7f");
    // The low 8 bits of the replacement; tagged ASCII all the same.
    EXPECT_EQ(Result(kReplaceNonPrintable, {Text("\x01 x"), 0x12A}, hostabi::TextEncodingASCII), "* x");
    EXPECT_EQ(Result(kReplaceNonPrintable, {Text("\x80"), 0xE9}, hostabi::TextEncodingASCII), "\xe9");
    EXPECT_EQ(Result(kReplaceNonPrintable, {Text("")}, hostabi::TextEncodingASCII), std::nullopt);
    EXPECT_EQ(Result(kReplaceNonPrintable, {nullptr}, hostabi::TextEncodingASCII), std::nullopt);
}

TEST_F(ByteMethodsTest, HexEncodingAndDecoding) {
    EXPECT_EQ(Result(kToHex, {Raw("\x00\xff"sv)}, hostabi::TextEncodingASCII), "00FF");
    EXPECT_EQ(Result(kToHex, {Raw("")}, hostabi::TextEncodingASCII), std::nullopt);
    EXPECT_EQ(Result(kToHex, {nullptr}, hostabi::TextEncodingASCII), std::nullopt);
    EXPECT_EQ(Result(kFromHex, {Text("00ff")}, hostabi::TextEncodingNone), "\x00\xff"sv);
    EXPECT_EQ(Result(kFromHex, {Text("4a6")}, hostabi::TextEncodingNone), "J");  // a trailing odd digit is dropped
    EXPECT_EQ(Result(kFromHex, {Text("G11G")}, hostabi::TextEncodingNone), "\x01\x10");
    EXPECT_EQ(Result(kFromHex, {Text("a")}, hostabi::TextEncodingNone), std::nullopt);
}

TEST_F(ByteMethodsTest, HexRoundTripsRandomBytes) {
    std::mt19937 random(11);
    for (std::size_t size : {1, 15, 16, 17, 64, 1000, 70000}) {
        const std::string bytes = RandomBytes(size, random);
        const std::optional<std::string> hex = Result(kToHex, {Raw(bytes)}, hostabi::TextEncodingASCII);
        ASSERT_TRUE(hex);
        EXPECT_EQ(hex->size(), 2 * size);
        EXPECT_EQ(Result(kFromHex, {Raw(*hex)}, hostabi::TextEncodingNone), bytes) << size;
    }
}

struct HexstringCase {
    const char* what;
    std::string_view input;
    std::int32_t hexLength, lineLength;
    std::optional<std::string_view> lineStart, lineEnd, spacer, filler;
    std::optional<std::string_view> expected;
};

const HexstringCase kHexstringCases[] = {
    {"padded with the default filler", "ABC", 2, 4, "", "", " ", "0", "41 42 43 00"},
    {"nil filler is 0", "ABC", 2, 4, "", "", " ", std::nullopt, "41 42 43 00"},
    {"empty filler is 0", "ABC", 2, 4, "", "", " ", "", "41 42 43 00"},
    {"two full lines, no padding", "0123456789abcdef", 2, 8, "> ", "\n", " ", "0",
     "> 30 31 32 33 34 35 36 37\n> 38 39 61 62 63 64 65 66\n"},
    {"filler xy cut where the need ends", "A", 4, 2, "", "", "|", "xy", "41xy|xyxy"},
    {"a whole group of filler", "AB", 2, 3, "[", "]", "-", "zz", "[41-42-zz]"},
    {"a group splits a byte's digits", "AB", 3, 2, "", "\n", " ", ".", "414 2..\n"},
    {"a line of one odd group ends inside a byte", "AB", 3, 1, "", "|", " ", "0", "414|200|"},
    {"multi-byte filler across groups", "A", 1, 5, "", "", "", "abc", "41abc"},
    {"a zero byte in the line end ends the text", "ABCD", 2, 2, "", "!\0tail"sv, " ", "0", "41 42!"},
    {"nil layout strings are empty", "A", 2, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "41"},
    {"hexlen 0", "A", 0, 2, "", "", " ", "0", std::nullopt},
    {"linelen 0", "A", 2, 0, "", "", " ", "0", std::nullopt},
    {"negative hexlen", "A", -2, 2, "", "", " ", "0", std::nullopt},
    {"empty input has no lines", "", 2, 2, "<", ">", " ", "0", std::nullopt},
    {"a zero byte in the line start leaves nothing", "A", 2, 1, "\0"sv, "", "", "0", std::nullopt},
};

TEST_F(ByteMethodsTest, HexstringLaysOutGroupsAndLines) {
    auto text = [this](std::optional<std::string_view> s) -> testhost::Arg { return s ? Text(*s) : nullptr; };
    for (const HexstringCase& c : kHexstringCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Result(kHexstring,
                         {Raw(c.input), c.hexLength, c.lineLength, text(c.lineStart), text(c.lineEnd), text(c.spacer),
                          text(c.filler)},
                         hostabi::TextEncodingASCII),
                  c.expected);
    }
    EXPECT_EQ(Result(kHexstring, {nullptr, 2, 2, Text(""), Text(""), Text(""), Text("")}, hostabi::TextEncodingASCII),
              std::nullopt);
}

TEST_F(ByteMethodsTest, HexstringOfLayoutsNoHostStringHoldsIsNil) {
    // A 32-bit product of 65536 × 65536 wraps to 0; a group of INT32_MAX digits makes a line that cannot
    // be held with anything around it. Both are refused before any block is taken.
    EXPECT_EQ(Result(kHexstring, {Raw("A"), 65536, 65536, Text(""), Text(""), Text(""), Text("")},
                     hostabi::TextEncodingASCII),
              std::nullopt);
    EXPECT_EQ(Result(kHexstring, {Raw("A"), INT32_MAX, 1, Text("<"), Text(">"), Text(""), Text("")},
                     hostabi::TextEncodingASCII),
              std::nullopt);
    EXPECT_EQ(Result(kHexstring, {Raw("A"), INT32_MAX, INT32_MAX, Text(""), Text(""), Text(" "), Text("")},
                     hostabi::TextEncodingASCII),
              std::nullopt);
}

}  // namespace
