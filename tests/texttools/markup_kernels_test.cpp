// The coders, with their SSE2 kernels and without, against the rules written out one value at a time,
// on texts of every length from 0 to 67 at every start alignment, mixing the values that stop a block at
// every position. Inputs and outputs end at a page that faults, or a few bytes before it for the other
// alignments, so that a read or write past them crashes (natively and under Wine; natively
// AddressSanitizer also reports a touch of the bytes in between).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/cpu_level.h"
#include "tests/support/guarded_buffer.h"
#include "tests/support/tag_rule.h"
#include "texttools/codepages/code_pages.h"
#include "texttools/markup/entity_table.h"
#include "texttools/markup/html_entities.h"
#include "texttools/markup/markup_simd.h"
#include "texttools/markup/tag_removal.h"
#include "texttools/markup/text_buffers.h"

namespace {

using texttools::CodePage;

// A fixed pseudo-random sequence.
class Picker {
  public:
    explicit Picker(std::uint32_t seed) : state_(seed) {}
    std::size_t Next(std::size_t bound) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

  private:
    std::uint32_t state_;
};

// `bytes` and the zero byte after a host string's text, followed by `after` bytes and then a page that
// faults: 0 to 3 bytes give the text every alignment of its two-byte units.
class PlacedBytes {
  public:
    PlacedBytes(const std::vector<unsigned char>& bytes, std::size_t after)
        : memory_(bytes.size() + 1 + after), data_(memory_.Place(bytes.size() + 1, after)), size_(bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), data_);
        data_[size_] = 0;
    }
    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    support::GuardedBuffer memory_;
    unsigned char* data_;
    std::size_t size_;
};

// Room for a coder's output of `size` bytes that ends at a page that faults.
class GuardedOutput {
  public:
    explicit GuardedOutput(std::size_t size) : memory_(size), data_(memory_.Place(size)) {}
    unsigned char* get() { return data_; }

  private:
    support::GuardedBuffer memory_;
    unsigned char* data_;
};

std::vector<unsigned char> UnitBytes(const std::u16string& units) {
    std::vector<unsigned char> bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

std::u16string RandomUnits(Picker& picker, std::size_t length, const std::u16string& alphabet) {
    std::u16string units;
    for (std::size_t i = 0; i < length; ++i) units.push_back(alphabet[picker.Next(alphabet.size())]);
    return units;
}

constexpr std::size_t kLongestShortText = 67;
constexpr std::size_t kAlignments = 4;

// Every test runs at each level the processor has: the plain paths, the SSE2 kernels, the SSSE3 and the
// AVX2 ones.
using host::CpuLevel;
class KernelTest : public testing::TestWithParam<CpuLevel> {
  protected:
    void SetUp() override {
        if (GetParam() > host::ProcessorCpuLevel()) GTEST_SKIP() << "this processor lacks the level";
        host::CapCpuLevel(GetParam());
    }
    void TearDown() override { host::CapCpuLevel(host::kHighestCpuLevel); }
};

// --- Code pages ------------------------------------------------------------------------------------------
TEST_P(KernelTest, CodePageEncodingEqualsTheLowestIndexScan) {
    // ASCII, the C1 range that Windows-1252 remaps, Latin-1, characters of Windows-1252 only, and
    // characters of neither page.
    const std::u16string alphabet = u"aZ\u0000\u007f\u0080\u0081\u009f\u00a0\u00e9\u00ff\u20ac\u0152\u2122\u0100\u4e2d";
    Picker picker(1);
    for (CodePage page : {CodePage::Iso8859, CodePage::Cp1252}) {
        const texttools::CodePageTable& table = texttools::TableOf(page);
        for (std::size_t length = 0; length <= kLongestShortText; ++length) {
            for (std::size_t after = 0; after < kAlignments; ++after) {
                const std::u16string units = RandomUnits(picker, length, alphabet);
                std::string expected;
                for (char16_t unit : units) {
                    for (int byte = 0; byte < 256; ++byte) {
                        if (table[byte] == unit) {
                            expected.push_back(static_cast<char>(byte));
                            break;
                        }
                    }
                }
                const PlacedBytes text(UnitBytes(units), after);
                GuardedOutput out(length);  // exactly one byte per unit
                const std::size_t written = texttools::EncodeToCodePage(page, {text.data(), length}, out.get());
                ASSERT_EQ(std::string(out.get(), out.get() + written), expected)
                    << "page " << static_cast<int>(page) << ", length " << length << ", " << after
                    << " bytes before the guard";
            }
        }
    }
}

TEST_P(KernelTest, CodePageDecodingEqualsTheTable) {
    const std::vector<unsigned char> alphabet = {'a', 0x00, 0x7F, 0x80, 0x81, 0x8D, 0x9F, 0xA0, 0xE9, 0xFF};
    Picker picker(2);
    for (CodePage page : {CodePage::Iso8859, CodePage::Cp1252}) {
        const texttools::CodePageTable& table = texttools::TableOf(page);
        for (std::size_t length = 0; length <= kLongestShortText; ++length) {
            for (std::size_t after = 0; after < kAlignments; ++after) {
                std::vector<unsigned char> bytes;
                std::u16string expected;
                for (std::size_t i = 0; i < length; ++i) {
                    bytes.push_back(alphabet[picker.Next(alphabet.size())]);
                    expected.push_back(table[bytes.back()]);
                }
                const PlacedBytes text(bytes, after);
                GuardedOutput out(2 * length);
                texttools::DecodeFromCodePage(page, {text.data(), length}, out.get());
                ASSERT_EQ(std::vector<unsigned char>(out.get(), out.get() + 2 * length), UnitBytes(expected))
                    << "page " << static_cast<int>(page) << ", length " << length << ", " << after
                    << " bytes before the guard";
            }
        }
    }
}

// --- HTML references -------------------------------------------------------------------------------------
// The encoder's rule, one unit at a time with a scan of the table.
std::u16string EncodeByTheRule(const std::u16string& units) {
    std::u16string out;
    const auto append = [&out](std::string_view ascii) { out.append(ascii.begin(), ascii.end()); };
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const texttools::EntityRow* row = nullptr;
        for (const texttools::EntityRow& candidate : texttools::kEntityTable) {
            if (candidate.codePoint == unit) row = &candidate;
        }
        if (unit == u'\'') {
            append("&#39;");
        } else if (row != nullptr) {
            append("&" + std::string(row->name) + ";");
        } else if (unit < 0x80) {
            out.push_back(unit);
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            append("&#" + std::to_string(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)) + ";");
            ++i;
        } else {
            append("&#" + std::to_string(unit) + ";");
        }
    }
    return out;
}

std::u16string Units(const texttools::WideTextBuffer& buffer) {
    std::u16string units(buffer.count(), u'\0');
    if (buffer.count() != 0) std::memcpy(units.data(), buffer.bytes(), 2 * buffer.count());
    return units;
}

TEST_P(KernelTest, HtmlEncodingEqualsTheRule) {
    // Units that pass, the five that never do, named and unnamed characters, and surrogates.
    const std::u16string alphabet = u"ab \t\"&'<>\u00e9\u00a0\u03d1\u0100\u20ac\xd83d\xde00";
    Picker picker(3);
    std::vector<std::u16string> texts;
    for (std::size_t length = 0; length <= kLongestShortText; ++length)
        texts.push_back(RandomUnits(picker, length, alphabet));
    // Long texts, written a chunk at a time: a pair of surrogates across every chunk boundary there is.
    for (std::size_t pairAt : {std::size_t{511}, std::size_t{1023}}) {
        std::u16string text = RandomUnits(picker, 1500, u"abc\u00e9<");
        text[pairAt] = 0xD83D;
        text[pairAt + 1] = 0xDE00;
        texts.push_back(text);
    }
    texts.push_back(std::u16string(3000, u'\u03d1'));  // the longest reference for every unit
    texts.push_back(std::u16string(3000, u'"'));       // the longest below 0x80 for every unit
    for (const std::u16string& units : texts) {
        for (std::size_t after = 0; after < kAlignments; ++after) {
            const PlacedBytes text(UnitBytes(units), after);
            const std::u16string expected = EncodeByTheRule(units);
            texttools::WideTextBuffer out(text.size() + 4096);
            texttools::EncodeHtmlReferences({text.data(), units.size()}, out);
            ASSERT_EQ(Units(out), expected) << "length " << units.size() << ", " << after << " bytes before the guard";
            // Bounded first: the units plus, for each that the rule does not pass unchanged, 5 below 0x80
            // and 9 above, into a block of just the size for that, which a write past ends for the
            // sanitizer.
            std::size_t bound = units.size();
            for (char16_t unit : units) {
                if (EncodeByTheRule(std::u16string(1, unit)) != std::u16string(1, unit)) bound += unit < 0x80 ? 5 : 9;
            }
            const texttools::HtmlEncoding encoding({text.data(), units.size()});
            ASSERT_EQ(encoding.unitsBound(), bound)
                << "length " << units.size() << ", " << after << " bytes before the guard";
            texttools::WideTextBuffer sized(encoding.capacity());
            texttools::EncodeHtmlReferences(encoding, sized);
            ASSERT_EQ(Units(sized), expected)
                << "length " << units.size() << ", " << after << " bytes before the guard";
        }
    }
}

TEST_P(KernelTest, HtmlBoundAroundEveryCounterRound) {
    // The SSE2 weighing adds each unit's growth into 16-bit lanes, 8 units a block, and folds them after
    // 65535 / 9 blocks: texts of whole rounds and of a round and a few units, every unit the heaviest
    // (9 more units each) or ASCII (5 more), so that a lane taken past 65535 shows as a smaller bound.
    constexpr std::size_t kRound = 65535 / 9 * 8;
    for (const char16_t unit : {u'\u00e9', u'"'}) {
        const std::size_t growth = unit < 0x80 ? 5 : 9;
        for (std::size_t rounds : {1, 2}) {
            for (std::size_t extra : {0, 1, 7, 8, 9}) {
                const std::size_t units = rounds * kRound + extra;
                const PlacedBytes text(UnitBytes(std::u16string(units, unit)), 0);
                const texttools::HtmlEncoding encoding({text.data(), units});
                EXPECT_EQ(encoding.unitsBound(), units * (1 + growth)) << "units " << units << " of " << int(unit);
            }
        }
    }
}

TEST_P(KernelTest, HtmlDecodingFindsEveryAmpersand) {
    // A reference or a lone ampersand at every position of texts of every length.
    Picker picker(4);
    for (std::size_t length = 0; length <= kLongestShortText; ++length) {
        for (std::size_t after = 0; after < kAlignments; ++after) {
            std::u16string units;
            std::u16string expected;
            while (units.size() < length) {
                switch (picker.Next(4)) {
                    case 0:
                        units += u"&lt;";
                        expected += u"<";
                        break;
                    case 1:
                        units += u"& ";
                        expected += u"& ";
                        break;
                    default: units += u"x\u00e9"; expected += u"x\u00e9";
                }
            }
            const PlacedBytes text(UnitBytes(units), after);
            texttools::WideTextBuffer out(text.size() + 4096);
            texttools::DecodeHtmlReferences({text.data(), units.size()}, out);
            ASSERT_EQ(Units(out), expected) << "length " << units.size() << ", " << after << " bytes before the guard";
        }
    }
}

// --- Tag removal -----------------------------------------------------------------------------------------
TEST_P(KernelTest, TagRemovalEqualsTheRule) {
    const std::vector<unsigned char> alphabet = {'a', 'b', ' ', '<', '>', 0xC3, 0xA9, 0x00};
    Picker picker(5);
    std::vector<std::vector<unsigned char>> texts;
    for (std::size_t length = 0; length <= kLongestShortText; ++length) {
        std::vector<unsigned char> text;
        for (std::size_t i = 0; i < length; ++i) text.push_back(alphabet[picker.Next(alphabet.size())]);
        texts.push_back(text);
    }
    // Markup long enough for many chunks: mostly tags that do not nest, now and then a stray '>' or a
    // nested tag, at lengths that end the last chunk anywhere.
    const std::string_view pieces[] = {"<b>", "</p>", "word ", "caf\xc3\xa9 ", "<a href=x>", "a",
                                       "x y", "<br>", ">",     "<<i>>"};
    for (std::size_t length = 90; length <= 300; length += 7) {
        std::string markup;
        while (markup.size() < length) {
            const std::size_t piece = picker.Next(100);
            markup += pieces[piece < 96 ? piece % 8 : 8 + piece % 2];
        }
        texts.emplace_back(markup.begin(), markup.end());
    }
    // Deep nesting and long runs on both sides of a tag.
    std::vector<unsigned char> deep(300, '<');
    deep.insert(deep.end(), 40, 'x');
    deep.insert(deep.end(), 299, '>');
    deep.insert(deep.end(), 40, 'y');
    deep.push_back('>');
    deep.insert(deep.end(), 40, 'z');
    texts.push_back(deep);
    for (const std::vector<unsigned char>& bytes : texts) {
        for (std::size_t after = 0; after < kAlignments; ++after) {
            for (const std::string replacement : {"", "-", "xyz"}) {
                const PlacedBytes text(bytes, after);
                texttools::ByteTextBuffer out(text.size() + 10, 0);
                const texttools::ByteText with = {reinterpret_cast<const unsigned char*>(replacement.data()),
                                                  replacement.size()};
                texttools::RemoveHtmlTags({text.data(), text.size()}, with, out);
                const std::string result = out.count() != 0 ? std::string(out.bytes(), out.bytes() + out.count()) : "";
                ASSERT_EQ(result, support::RemoveTagsByTheRule(
                                      {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, replacement))
                    << "length " << bytes.size() << ", " << after << " bytes before the guard, replacement "
                    << replacement;
            }
        }
    }
}

// --- The buffers ---------------------------------------------------------------------------------------
TEST(TextBuffers, GrowKeepingWhatTheyHold) {
    texttools::WideTextBuffer wide(8);
    texttools::ByteTextBuffer bytes(8, 0);
    std::u16string expectedUnits;
    std::string expectedBytes;
    for (int i = 0; i < 20000; ++i) {
        const char16_t unit = static_cast<char16_t>(0x100 + i % 300);
        wide.AppendUnit(unit);
        expectedUnits.push_back(unit);
        wide.AppendReference("amp");
        expectedUnits += u"&amp;";
        const unsigned char byte = static_cast<unsigned char>(i);
        bytes.AppendByte(byte);
        expectedBytes.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(Units(wide), expectedUnits);
    ASSERT_EQ(bytes.count(), expectedBytes.size());
    EXPECT_EQ(std::string(bytes.bytes(), bytes.bytes() + bytes.count()), expectedBytes);
}

TEST(TextBuffers, ABufferThatCannotGrowStaysEmpty) {
    // A request no heap can meet: the block is given up with what it held, and appends do nothing.
    texttools::WideTextBuffer wide(64);
    wide.AppendUnit(u'a');
    EXPECT_EQ(wide.Room(SIZE_MAX / 2), nullptr);
    EXPECT_FALSE(wide);
    wide.AppendUnit(u'b');
    wide.AppendReference("lt");
    EXPECT_EQ(wide.bytes(), nullptr);

    texttools::ByteTextBuffer bytes(64, 0);
    bytes.AppendByte('a');
    EXPECT_EQ(bytes.Room(SIZE_MAX - 2), nullptr);
    EXPECT_FALSE(bytes);
    bytes.AppendByte('b');
    EXPECT_EQ(bytes.bytes(), nullptr);
}

std::string LevelName(const testing::TestParamInfo<CpuLevel>& level) { return host::NameOf(level.param); }

INSTANTIATE_TEST_SUITE_P(EachLevel, KernelTest, testing::ValuesIn(host::kCpuLevels), LevelName);

}  // namespace
