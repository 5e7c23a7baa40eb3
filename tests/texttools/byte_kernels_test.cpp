// The SSE2 byte kernels against the plain ones, byte for byte: every length from 0 to 67 at every start
// alignment, on inputs and outputs that end at most 15 bytes before a page that faults and at 0 bytes
// for one alignment of each length (a read or write one byte further crashes, natively and under Wine;
// natively AddressSanitizer also reports a touch of the bytes in between), with bytes chosen so that
// each kernel's special values occur.
#include "texttools/bytes/byte_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/cpu_level.h"
#include "tests/support/guarded_buffer.h"
#include "texttools/bytes/basic_ops.h"

namespace {

#if defined(QZR_HAVE_SSE2_KERNELS)

using namespace texttools;

// `size` bytes followed by `after` bytes and then a page that faults: zeros for an output, or filled
// from `alphabet` at random.
class ExactBuffer {
  public:
    explicit ExactBuffer(std::size_t size, std::size_t after = 0)
        : memory_(size + after), bytes_(memory_.Place(size, after)), size_(size) {}
    ExactBuffer(std::size_t size, std::string_view alphabet, std::mt19937& random, std::size_t after = 0)
        : ExactBuffer(size, after) {
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        for (std::size_t i = 0; i < size; ++i) bytes_[i] = static_cast<unsigned char>(alphabet[pick(random)]);
    }
    unsigned char* data() { return bytes_; }
    std::size_t size() const { return size_; }
    // The first `count` bytes (all of them by default), to compare.
    std::vector<unsigned char> Contents(std::size_t count) const { return {bytes_, bytes_ + count}; }
    std::vector<unsigned char> Contents() const { return Contents(size_); }

  private:
    support::GuardedBuffer memory_;
    unsigned char* bytes_;
    std::size_t size_;
};

std::string AllBytes() {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
}

// The alphabets each kernel is fed: every byte value, and a few values dense enough that matches, runs and
// their ends fall at every position.
struct Alphabet {
    const char* what;
    std::string bytes;
};
const std::vector<Alphabet>& Alphabets() {
    static const std::vector<Alphabet> alphabets = {
        {"every byte", AllBytes()},
        {"few values", std::string("ab=\r\n %+\x1f\x20\x7f\x80", 12)},
        {"hex digits and neighbours", "09afAFgG/:@`"},
        {"mostly one letter", "aaaaaaab"},
        {"URL-safe and not", "aZ09!*-.@_+ ~/\x7f\x80"},
        {"percent escapes", "%%%4aAfFgG+ z"},
        {"blanks between literals", "ab \t \t=\r"},
    };
    return alphabets;
}

// Past the combining loops' step of four blocks, the blocks after it and the last partial one.
constexpr std::size_t kLongest = 4 * 16 + 3 * 16 + 15;
constexpr std::size_t kAlignments = 16;

// Runs `check(text, size)` on every length, ending 0 to 15 bytes before the guard page (and so at every
// start alignment), for every alphabet.
template <typename Check>
void ForEveryShape(Check check) {
    std::mt19937 random(20261223);
    for (const Alphabet& alphabet : Alphabets()) {
        for (std::size_t size = 0; size <= kLongest; ++size) {
            for (std::size_t after = 0; after < kAlignments; ++after) {
                ExactBuffer buffer(size, alphabet.bytes, random, after);
                SCOPED_TRACE(::testing::Message()
                             << alphabet.what << ", size " << size << ", " << after << " bytes before the guard");
                check(buffer.data(), size, random);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// The plain kernels' outputs, which the SIMD ones are compared with.
std::vector<unsigned char> Output(std::size_t size) { return std::vector<unsigned char>(size); }

// The SIMD forms run only on a processor that has their level, as in the libraries.
class ByteKernels : public ::testing::Test {
  protected:
    void SetUp() override {
        if (host::ProcessorCpuLevel() < host::CpuLevel::Sse2) GTEST_SKIP() << "this processor lacks SSE2";
    }
};

TEST_F(ByteKernels, CombineMatchesPlain) {
    ForEveryShape([](const unsigned char* a, std::size_t size, std::mt19937& random) {
        ExactBuffer b(size, AllBytes(), random);
        for (BitOperation operation : {BitOperation::And, BitOperation::Or, BitOperation::Xor}) {
            auto expected = Output(size);
            ExactBuffer actual(size);
            plain::Combine(operation, a, b.data(), expected.data(), size);
            sse2::Combine(operation, a, b.data(), actual.data(), size);
            ASSERT_EQ(actual.Contents(), expected) << static_cast<int>(operation);
        }
    });
}

TEST_F(ByteKernels, CombineRepeatingMatchesPlain) {
    ForEveryShape([](const unsigned char* a, std::size_t size, std::mt19937& random) {
        for (std::size_t keySize : {1, 2, 4, 8, 16}) {
            ExactBuffer key(keySize, AllBytes(), random);
            for (BitOperation operation : {BitOperation::And, BitOperation::Or, BitOperation::Xor}) {
                auto expected = Output(size);
                ExactBuffer actual(size);
                plain::CombineRepeating(operation, a, key.data(), keySize, expected.data(), size);
                sse2::CombineRepeating(operation, a, key.data(), keySize, actual.data(), size);
                ASSERT_EQ(actual.Contents(), expected) << static_cast<int>(operation) << " key " << keySize;
            }
        }
    });
}

// The streaming forms over lengths around their steps, at every alignment of the output to 32 bytes (the
// output ends 0 to 31 bytes before its guard page).
TEST_F(ByteKernels, StreamingCombinationsMatchPlain) {
    using Combination = void (*)(BitOperation, const unsigned char*, const unsigned char*, unsigned char*, std::size_t);
    using RepeatingCombination =
        void (*)(BitOperation, const unsigned char*, const unsigned char*, std::size_t, unsigned char*, std::size_t);
    std::vector<std::pair<const char*, Combination>> forms = {{"sse2", &sse2::CombineStreaming}};
    std::vector<std::pair<const char*, RepeatingCombination>> repeatingForms = {
        {"sse2", &sse2::CombineRepeatingStreaming}};
#if defined(QZR_HAVE_AVX2_KERNELS)
    if (UseAvx2()) {
        forms.emplace_back("avx2", &avx2::CombineStreaming);
        repeatingForms.emplace_back("avx2", &avx2::CombineRepeatingStreaming);
    }
#endif
    std::mt19937 random(5);
    for (std::size_t size : {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 159, 160, 161, 255, 256, 300, 1000}) {
        for (std::size_t outAfter = 0; outAfter < 32; ++outAfter) {
            ExactBuffer a(size, AllBytes(), random, outAfter % 16);  // the input at an alignment of its own
            ExactBuffer b(size, AllBytes(), random);
            const unsigned char* x = a.data();
            for (BitOperation operation : {BitOperation::And, BitOperation::Or, BitOperation::Xor}) {
                SCOPED_TRACE(::testing::Message()
                             << "size " << size << ", output " << outAfter << " bytes before the guard, operation "
                             << static_cast<int>(operation));
                auto expected = Output(size);
                plain::Combine(operation, x, b.data(), expected.data(), size);
                for (const auto& [form, combine] : forms) {
                    ExactBuffer actual(size, outAfter);
                    combine(operation, x, b.data(), actual.data(), size);
                    ASSERT_EQ(actual.Contents(), expected) << form;
                }
                for (std::size_t keySize : {1, 2, 4, 8, 16}) {
                    ExactBuffer key(keySize, AllBytes(), random);
                    plain::CombineRepeating(operation, x, key.data(), keySize, expected.data(), size);
                    for (const auto& [form, combine] : repeatingForms) {
                        ExactBuffer actual(size, outAfter);
                        combine(operation, x, key.data(), keySize, actual.data(), size);
                        ASSERT_EQ(actual.Contents(), expected) << form << " repeating, key " << keySize;
                    }
                }
            }
        }
    }
}

TEST_F(ByteKernels, CompareMatchesPlain) {
    std::vector<std::pair<const char*, int (*)(const unsigned char*, const unsigned char*, std::size_t)>> forms = {
        {"sse2", &sse2::Compare}};
#if defined(QZR_HAVE_AVX2_KERNELS)
    if (UseAvx2()) forms.emplace_back("avx2", &avx2::Compare);
#endif
    auto check = [&forms](const unsigned char* a, std::size_t size, std::mt19937& random) {
        std::vector<unsigned char> copy(a, a + size);
        auto all = forms;
        if (size <= 16) all.emplace_back("in place, up to 16 bytes", &CompareFewBytes);
        for (const auto& [form, compare] : all) {
            ASSERT_EQ(compare(a, copy.data(), size), 0) << form;
            for (std::size_t at = 0; at < size; ++at) {  // a single difference at each position, either way
                std::vector<unsigned char> other = copy;
                other[at] = static_cast<unsigned char>(other[at] + 1 + random() % 255);
                ASSERT_EQ(compare(a, other.data(), size), plain::Compare(a, other.data(), size)) << form << " " << at;
                ASSERT_EQ(compare(other.data(), a, size), plain::Compare(other.data(), a, size)) << form << " " << at;
                // and a later one, which must not decide
                if (at + 1 == size) continue;
                const std::size_t later = at + 1 + random() % (size - at - 1);
                other[later] = static_cast<unsigned char>(other[later] + 1 + random() % 255);
                ASSERT_EQ(compare(a, other.data(), size), plain::Compare(a, other.data(), size))
                    << form << " " << at << " " << later;
                ASSERT_EQ(compare(other.data(), a, size), plain::Compare(other.data(), a, size))
                    << form << " " << at << " " << later;
            }
        }
    };
    ForEveryShape(check);
    // Lengths around the four-register steps of the wider forms too.
    std::mt19937 random(11);
    for (std::size_t size : {127, 128, 129, 191, 256, 300}) {
        ExactBuffer a(size, AllBytes(), random);
        SCOPED_TRACE(::testing::Message() << "size " << size);
        check(a.data(), size, random);
    }
}

TEST_F(ByteKernels, CountingMatchesPlain) {
    ForEveryShape([](const unsigned char* text, std::size_t size, std::mt19937&) {
        for (unsigned char byte : {'a', 'b', '\0', '\x80', '\xff'}) {
            ASSERT_EQ(sse2::CountByte(text, size, byte), plain::CountByte(text, size, byte)) << int(byte);
        }
        for (std::string_view find : {"ab", "aa", "aaa", "ba", "aab", "=\r\n", "aaaaaaaaaaaaaaaaab"}) {
            const auto* f = reinterpret_cast<const unsigned char*>(find.data());
            ASSERT_EQ(sse2::CountSequence(text, size, f, find.size()), plain::CountSequence(text, size, f, find.size()))
                << find;
        }
    });
}

TEST_F(ByteKernels, CountByteAcrossManyBlocks) {
    // More than 255 blocks of matches: the per-lane counters are folded before they could wrap.
    std::mt19937 random(1);
    ExactBuffer text(16 * 1000 + 7, "x", random);
    EXPECT_EQ(sse2::CountByte(text.data(), text.size(), 'x'), text.size());
}

TEST_F(ByteKernels, CountByteAroundEveryCounterRound) {
    // Each lane counts up to 255 blocks before the lanes are folded: a text of whole rounds, then a round
    // and a byte, then a round and a block less one, with every byte a match, so that a lane one count too
    // many wraps to 0. Each text ends at a guard page.
    constexpr std::size_t kRound = 255 * 16;
    std::mt19937 random(1);
    for (std::size_t rounds : {1, 2}) {
        for (std::size_t extra : {0, 1, 15, 16, 17}) {
            const std::size_t size = rounds * kRound + extra;
            ExactBuffer text(size, "a", random);
            EXPECT_EQ(sse2::CountByte(text.data(), size, 'a'), size) << size;
            EXPECT_EQ(plain::CountByte(text.data(), size, 'a'), size) << size;
        }
    }
}

TEST_F(ByteKernels, ReplaceAndHexMatchPlain) {
    ForEveryShape([](const unsigned char* text, std::size_t size, std::mt19937&) {
        auto expected = Output(size);
        ExactBuffer actual(size);
        plain::ReplaceNonPrintable(text, size, '.', expected.data());
        sse2::ReplaceNonPrintable(text, size, '.', actual.data());
        ASSERT_EQ(actual.Contents(), expected);

        auto expectedHex = Output(2 * size);
        ExactBuffer actualHex(2 * size);
        plain::EncodeHex(text, size, expectedHex.data());
        sse2::EncodeHex(text, size, actualHex.data());
        ASSERT_EQ(actualHex.Contents(), expectedHex);

        auto expectedBytes = Output(size / 2);
        ExactBuffer actualBytes(size / 2);
        plain::DecodeHex(text, size / 2, expectedBytes.data());
        sse2::DecodeHex(text, size / 2, actualBytes.data());
        ASSERT_EQ(actualBytes.Contents(), expectedBytes);
    });
}

TEST_F(ByteKernels, PercentDecodingMatchesPlain) {
    using Decode = std::size_t (*)(const unsigned char*, std::size_t, bool, unsigned char*);
    std::vector<std::pair<const char*, Decode>> forms = {{"sse2", &sse2::DecodePercent}};
#if defined(QZR_HAVE_SSSE3_KERNELS)
    if (UseSsse3()) forms.emplace_back("ssse3", &ssse3::DecodePercent);
#endif
    auto check = [&forms](const unsigned char* text, std::size_t size, std::mt19937&) {
        for (const auto& [form, decode] : forms) {
            for (bool plusIsSpace : {false, true}) {
                auto expected = Output(size);
                ExactBuffer actual(size);
                const std::size_t written = plain::DecodePercent(text, size, plusIsSpace, expected.data());
                ASSERT_EQ(decode(text, size, plusIsSpace, actual.data()), written) << form << " " << plusIsSpace;
                expected.resize(written);
                ASSERT_EQ(actual.Contents(written), expected) << form << " " << plusIsSpace;
            }
        }
    };
    ForEveryShape(check);
    // Texts of escapes that mostly stand apart (whole blocks decoded at once), with digits of either case
    // and none, falling at every phase of a block, on texts long enough for many steps.
    std::mt19937 random(9);
    const std::string_view pieces[] = {"%4a", "%Ff", "%0G", "%zz", "%%4", "+", " ", "a", "bc", "%"};
    for (int round = 0; round < 200; ++round) {
        std::string made;
        while (made.size() < 40 + static_cast<std::size_t>(round)) made += pieces[random() % std::size(pieces)];
        ExactBuffer text(made.size(), "x", random);
        std::copy(made.begin(), made.end(), text.data());
        SCOPED_TRACE(::testing::Message() << "text " << made);
        check(text.data(), text.size(), random);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST_F(ByteKernels, RunsMatchPlain) {
    ForEveryShape([](const unsigned char* text, std::size_t size, std::mt19937&) {
        ASSERT_EQ(sse2::RunWithout(text, size, '=', '\r', '\n'), plain::RunWithout(text, size, '=', '\r', '\n'));
        ASSERT_EQ(sse2::RunWithout(text, size, '%', '+', '%'), plain::RunWithout(text, size, '%', '+', '%'));
    });
}

// The copying kernels measure the same prefix as the plain ones and leave its bytes in `out`.
TEST_F(ByteKernels, CopyingRunsMatchPlain) {
    ForEveryShape([](const unsigned char* text, std::size_t size, std::mt19937&) {
        struct Kernel {
            const char* what;
            std::function<std::size_t(unsigned char*out)> sse2, plain;
        };
        const Kernel kernels[] = {
            {"run without = CR LF",
             [&](unsigned char* out) { return sse2::CopyRunWithout(text, size, '=', '\r', '\n', out); },
             [&](unsigned char* out) { return plain::CopyRunWithout(text, size, '=', '\r', '\n', out); }},
            {"URL kept, + kept", [&](unsigned char* out) { return sse2::CopyUrlKeptRun(text, size, true, out); },
             [&](unsigned char* out) { return plain::CopyUrlKeptRun(text, size, true, out); }},
            {"URL kept, + escaped", [&](unsigned char* out) { return sse2::CopyUrlKeptRun(text, size, false, out); },
             [&](unsigned char* out) { return plain::CopyUrlKeptRun(text, size, false, out); }},
            {"quoted-printable literals",
             [&](unsigned char* out) { return sse2::CopyQuotedPrintableLiterals(text, size, out); },
             [&](unsigned char* out) { return plain::CopyQuotedPrintableLiterals(text, size, out); }},
        };
        for (const Kernel& kernel : kernels) {
            auto expected = Output(size);
            ExactBuffer actual(size);
            const std::size_t run = kernel.plain(expected.data());
            ASSERT_EQ(kernel.sse2(actual.data()), run) << kernel.what;
            ASSERT_EQ(actual.Contents(run), std::vector<unsigned char>(text, text + run)) << kernel.what;
        }
    });
}

// The plain kernels are the reference: a few exact answers pin them to the rules.
TEST(PlainByteKernels, FollowTheRules) {
    const auto* bytes = reinterpret_cast<const unsigned char*>("\x00\xff\x7f\x80 a");
    unsigned char hex[12] = {};
    plain::EncodeHex(bytes, 6, hex);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(hex), 12), "00FF7F802061");
    unsigned char decoded[4] = {};
    plain::DecodeHex(reinterpret_cast<const unsigned char*>("00ffG11G"), 4, decoded);
    EXPECT_EQ(std::vector<unsigned char>(decoded, decoded + 4), (std::vector<unsigned char>{0x00, 0xFF, 0x01, 0x10}));
    EXPECT_EQ(plain::CountSequence(reinterpret_cast<const unsigned char*>("aaaa"), 4,
                                   reinterpret_cast<const unsigned char*>("aa"), 2),
              2u);
    EXPECT_EQ(plain::Compare(reinterpret_cast<const unsigned char*>("\x80"),
                             reinterpret_cast<const unsigned char*>("\x7f"), 1),
              1);
    unsigned char repeated[18] = {};
    plain::CombineRepeating(BitOperation::Xor,
                            reinterpret_cast<const unsigned char*>("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"),
                            reinterpret_cast<const unsigned char*>("0123456789abcdef"), 16, repeated, 18);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(repeated), 18), "0123456789abcdef01");
    unsigned char replaced[6] = {};
    plain::ReplaceNonPrintable(bytes, 6, '.', replaced);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(replaced), 6), "..\x7f. a");
    unsigned char copied[11] = {};
    EXPECT_EQ(plain::CopyUrlKeptRun(reinterpret_cast<const unsigned char*>("aZ9!*-.@_+ "), 11, true, copied), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copied), 10), "aZ9!*-.@_+");
    EXPECT_EQ(plain::CopyUrlKeptRun(reinterpret_cast<const unsigned char*>("aZ9!*-.@_+ "), 11, false, copied), 9u);
    EXPECT_EQ(plain::CopyQuotedPrintableLiterals(reinterpret_cast<const unsigned char*>("!<>~=x"), 6, copied), 4u);
    // Blanks go with the literals only where a literal follows them.
    EXPECT_EQ(plain::CopyQuotedPrintableLiterals(reinterpret_cast<const unsigned char*>("a b\tc  d"), 8, copied), 5u);
    EXPECT_EQ(plain::CopyQuotedPrintableLiterals(reinterpret_cast<const unsigned char*>("ab \r\n"), 5, copied), 2u);
    EXPECT_EQ(plain::CopyQuotedPrintableLiterals(reinterpret_cast<const unsigned char*>("ab "), 3, copied), 2u);
}

#endif

}  // namespace
