// The string coders below the host, on arbitrary bytes: every SIMD form of a kernel gives what its plain
// form gives, every instruction-set level of the markup coders gives what the plain level gives, tag
// removal follows its rule byte by byte, and none of them reads or writes outside its spans (each span is
// a heap block of exactly its size, which AddressSanitizer guards).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "host/cpu_level.h"
#include "tests/support/tag_rule.h"
#include "texttools/bytes/byte_kernels.h"
#include "texttools/codepages/code_pages.h"
#include "texttools/markup/html_entities.h"
#include "texttools/markup/markup_simd.h"
#include "texttools/markup/tag_removal.h"
#include "texttools/markup/text_buffers.h"

namespace fuzz {

namespace {

using host::CpuLevel;

// `bytes` in a block of exactly their size and the zero byte that ends a host string's text.
class ExactText {
  public:
    // The block is one byte longer than size(), so an empty text still has a real address. Reading
    // index size() gives the ending zero; anything after it lies outside the heap block.
    explicit ExactText(const std::string& bytes) : size_(bytes.size()), block_(new unsigned char[bytes.size() + 1]) {
        std::memcpy(block_.get(), bytes.data(), bytes.size());
        block_[bytes.size()] = 0;
    }
    const unsigned char* data() const { return block_.get(); }
    std::size_t size() const { return size_; }
    // Borrows the block and leaves the ending zero out of the count, so the view must not outlive
    // this object.
    texttools::ByteText text() const { return {data(), size_}; }

  private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> block_;
};

// An output block of exactly `size` bytes (at least one, so that its address is a real block).
std::vector<unsigned char> Output(std::size_t size) { return std::vector<unsigned char>(size == 0 ? 1 : size); }

// Vectors are compared by length and content, so callers whose kernels fill only part of a block
// pass just the filled prefix.
template <typename T>
void ExpectSame(const T& plain, const T& other, const char* what) {
    if (!(plain == other)) Fail(std::string(what) + ": a SIMD form differs from the plain one");
}

// Reads one selector byte, then the second string, then everything left as the text; Seeds writes
// its fields in the same order. The selector modulo 9 picks the kernel, and its quotient or top
// bit picks the variant, so one byte fixes the whole case. The plain form's answer is the
// reference for the others.
void ByteKernels(FuzzInput& input) {
    using namespace texttools;
    const std::uint8_t which = input.Byte();
    const std::string second = input.Bytes();
    const ExactText text(input.Rest());
    const std::size_t n = text.size();
    switch (which % 9) {
        case 0: {
            // With q = which / 9, q % 3 is the operation and q / 3 % 5 the key size, so q from 0
            // to 14 covers all 15 pairs. For example, which = 36 gives q = 4: operation 1 and a
            // key of 2 bytes.
            const auto operation = static_cast<BitOperation>(which / 9 % 3);
            std::string padded = second;
            // Both operands are read for n bytes, so the second string is cut or padded to exactly
            // that length.
            padded.resize(n, 'k');
            const ExactText b(padded);
            std::vector<unsigned char> p = Output(n), s = Output(n);
            plain::Combine(operation, text.data(), b.data(), p.data(), n);
            sse2::Combine(operation, text.data(), b.data(), s.data(), n);
            ExpectSame(p, s, "Combine");
            sse2::CombineStreaming(operation, text.data(), b.data(), s.data(), n);
            ExpectSame(p, s, "CombineStreaming");
            // AVX2 code may run only where the processor has it; elsewhere its instructions would
            // fault.
            if (UseAvx2()) {
                avx2::CombineStreaming(operation, text.data(), b.data(), s.data(), n);
                ExpectSame(p, s, "CombineStreaming (AVX2)");
            }
            // Keys of 1, 2, 4, 8 or 16 bytes.
            const std::size_t keySize = std::size_t{1} << (which / 27 % 5);
            // The second string serves again, now cut or padded to the key's size, so the key also
            // sits in its own block and a read past its end can show.
            std::string keyBytes = second;
            keyBytes.resize(keySize, 'q');
            const ExactText key(keyBytes);
            plain::CombineRepeating(operation, text.data(), key.data(), keySize, p.data(), n);
            sse2::CombineRepeating(operation, text.data(), key.data(), keySize, s.data(), n);
            ExpectSame(p, s, "CombineRepeating");
            sse2::CombineRepeatingStreaming(operation, text.data(), key.data(), keySize, s.data(), n);
            ExpectSame(p, s, "CombineRepeatingStreaming");
            if (UseAvx2()) {
                avx2::CombineRepeatingStreaming(operation, text.data(), key.data(), keySize, s.data(), n);
                ExpectSame(p, s, "CombineRepeatingStreaming (AVX2)");
            }
            break;
        }
        case 1: {
            // Two unrelated texts would nearly always differ in their first bytes. A copy with at
            // most one byte changed makes the kernels look further, and an empty second string
            // leaves the two texts equal.
            std::string other(reinterpret_cast<const char*>(text.data()), n);
            // The test for an empty text also prevents a remainder by zero. Because n is unsigned,
            // the index stays below n even where char is signed and second[0] is negative.
            if (!other.empty() && !second.empty()) other[second[0] % n] = second.size() > 1 ? second[1] : 0;
            const ExactText b(other);
            // The returned int itself has to match, not just its sign.
            const int expected = plain::Compare(text.data(), b.data(), n);
            ExpectSame(expected, sse2::Compare(text.data(), b.data(), n), "Compare");
            if (UseAvx2()) ExpectSame(expected, avx2::Compare(text.data(), b.data(), n), "Compare (AVX2)");
            break;
        }
        case 2: {
            const unsigned char byte = second.empty() ? 'a' : static_cast<unsigned char>(second[0]);
            ExpectSame(plain::CountByte(text.data(), n, byte), sse2::CountByte(text.data(), n, byte), "CountByte");
            // Sequences are counted from two bytes up; a single byte is CountByte's work.
            if (second.size() >= 2) {
                const ExactText find(second);
                ExpectSame(plain::CountSequence(text.data(), n, find.data(), find.size()),
                           sse2::CountSequence(text.data(), n, find.data(), find.size()), "CountSequence");
            }
            break;
        }
        case 3: {
            std::vector<unsigned char> p = Output(n), s = Output(n);
            plain::ReplaceNonPrintable(text.data(), n, '.', p.data());
            sse2::ReplaceNonPrintable(text.data(), n, '.', s.data());
            ExpectSame(p, s, "ReplaceNonPrintable");
            break;
        }
        case 4: {
            std::vector<unsigned char> p = Output(2 * n), s = Output(2 * n);
            plain::EncodeHex(text.data(), n, p.data());
            sse2::EncodeHex(text.data(), n, s.data());
            ExpectSame(p, s, "EncodeHex");
            // DecodeHex is given the number of bytes to produce, so an odd last digit is left out:
            // 7 characters give 3 bytes. The text is arbitrary, so both forms must also agree on
            // characters that are not hex digits.
            std::vector<unsigned char> pd = Output(n / 2), sd = Output(n / 2);
            plain::DecodeHex(text.data(), n / 2, pd.data());
            sse2::DecodeHex(text.data(), n / 2, sd.data());
            ExpectSame(pd, sd, "DecodeHex");
            break;
        }
        case 5: {
            const bool plus = (which & 0x80) != 0;
            std::vector<unsigned char> p = Output(n), s = Output(n);
            const std::size_t written = plain::DecodePercent(text.data(), n, plus, p.data());
            ExpectSame(written, sse2::DecodePercent(text.data(), n, plus, s.data()), "DecodePercent's length");
            // Only the bytes counted as written are compared; whatever a form leaves in the block
            // after them does not matter.
            ExpectSame(std::vector<unsigned char>(p.begin(), p.begin() + written),
                       std::vector<unsigned char>(s.begin(), s.begin() + written), "DecodePercent");
            if (UseSsse3()) {
                ExpectSame(written, ssse3::DecodePercent(text.data(), n, plus, s.data()),
                           "DecodePercent's length (SSSE3)");
                ExpectSame(std::vector<unsigned char>(p.begin(), p.begin() + written),
                           std::vector<unsigned char>(s.begin(), s.begin() + written), "DecodePercent (SSSE3)");
            }
            break;
        }
        case 6: {
            // The three stop bytes come from the second string, and each one it is too short to
            // supply falls back to the equals sign, CR or LF.
            const unsigned char a = second.size() > 0 ? second[0] : '=', b = second.size() > 1 ? second[1] : '\r',
                                c = second.size() > 2 ? second[2] : '\n';
            ExpectSame(plain::RunWithout(text.data(), n, a, b, c), sse2::RunWithout(text.data(), n, a, b, c),
                       "RunWithout");
            std::vector<unsigned char> p = Output(n), s = Output(n);
            const std::size_t run = plain::CopyRunWithout(text.data(), n, a, b, c, p.data());
            ExpectSame(run, sse2::CopyRunWithout(text.data(), n, a, b, c, s.data()), "CopyRunWithout's length");
            ExpectSame(std::vector<unsigned char>(p.begin(), p.begin() + run),
                       std::vector<unsigned char>(s.begin(), s.begin() + run), "CopyRunWithout");
            break;
        }
        case 7: {
            const bool keepPlus = (which & 0x80) != 0;
            std::vector<unsigned char> p = Output(n), s = Output(n);
            const std::size_t run = plain::CopyUrlKeptRun(text.data(), n, keepPlus, p.data());
            ExpectSame(run, sse2::CopyUrlKeptRun(text.data(), n, keepPlus, s.data()), "CopyUrlKeptRun's length");
            ExpectSame(std::vector<unsigned char>(p.begin(), p.begin() + run),
                       std::vector<unsigned char>(s.begin(), s.begin() + run), "CopyUrlKeptRun");
            break;
        }
        // Remainder 8 is the only one left for this branch.
        default: {
            std::vector<unsigned char> p = Output(n), s = Output(n);
            const std::size_t run = plain::CopyQuotedPrintableLiterals(text.data(), n, p.data());
            ExpectSame(run, sse2::CopyQuotedPrintableLiterals(text.data(), n, s.data()),
                       "CopyQuotedPrintableLiterals' length");
            ExpectSame(std::vector<unsigned char>(p.begin(), p.begin() + run),
                       std::vector<unsigned char>(s.begin(), s.begin() + run), "CopyQuotedPrintableLiterals");
            break;
        }
    }
}

// An empty buffer is answered first, so no string is built from its pointer.
std::string Contents(const texttools::ByteTextBuffer& buffer) {
    return buffer.count() == 0 ? std::string()
                               : std::string(reinterpret_cast<const char*>(buffer.bytes()), buffer.count());
}

// count() is in 16-bit units here, hence two bytes for each; the string holds the raw bytes, for
// comparison only.
std::string Contents(const texttools::WideTextBuffer& buffer) {
    return buffer.count() == 0 ? std::string()
                               : std::string(reinterpret_cast<const char*>(buffer.bytes()), 2 * buffer.count());
}

// What `run` answers at every level the processor has, which must all agree with the plain level.
template <typename Run>
void SameAtEveryLevel(const char* what, Run run) {
    // The plain answer is taken first, as the reference. `run` is called again for each level, so
    // it must build its output afresh and depend on nothing but the input.
    host::CapCpuLevel(CpuLevel::Plain);
    const std::string expected = run();
    for (CpuLevel level : host::kCpuLevels) {
        host::CapCpuLevel(level);
        if (run() != expected) Fail(std::string(what) + ": a SIMD level differs from the plain one");
    }
    // The cap outlasts this call, so it is lifted again before the next input is run.
    host::CapCpuLevel(host::kHighestCpuLevel);
}

// The selector's two low bits pick the coder, 0x10 says that a replacement string follows, and
// 0x20 picks the code page.
void MarkupCoders(FuzzInput& input) {
    using namespace texttools;
    const std::uint8_t which = input.Byte();
    // The string is read only when its bit is set; otherwise the text starts right after the
    // selector. Seeds must follow the same condition, or the fields would shift.
    const std::string replacement = (which & 0x10) != 0 ? input.Bytes().substr(0, 4) : std::string();
    const ExactText text(input.Rest());
    // An odd last byte belongs to no unit: 5 bytes give 2 units. The units point into `text`,
    // which has to stay alive while they are used.
    const Utf16Text units = {text.data(), text.size() / 2};
    switch (which % 4) {
        case 0:
            SameAtEveryLevel("tag removal", [&] {
                ByteTextBuffer out(text.size() + 10, 0);
                const ExactText with(replacement);
                RemoveHtmlTags(text.text(), with.text(), out);
                // A buffer that tests false is accepted only when the text was empty.
                if (!out && text.size() != 0) Fail("tag removal's buffer failed");
                const std::string result = Contents(out);
                const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size());
                // The rule is a separate implementation and is checked inside the run, so the
                // plain level is tested against it too, not only the SIMD levels against the plain
                // one.
                if (result != support::RemoveTagsByTheRule(bytes, replacement))
                    Fail("tag removal differs from its rule", result);
                return result;
            });
            break;
        case 1:
            SameAtEveryLevel("character references decoded", [&] {
                WideTextBuffer out(2 * units.units + 16);
                DecodeHtmlReferences(units, out);
                return Contents(out);
            });
            break;
        case 2:
            SameAtEveryLevel("character references written", [&] {
                WideTextBuffer out(16);
                EncodeHtmlReferences(units, out);
                // Decoding gives every unit back.
                WideTextBuffer back(2 * out.count() + 16);
                DecodeHtmlReferences({out.bytes(), out.count()}, back);
                // The units are arbitrary, unpaired surrogates and ampersands included, and all of
                // them must survive the round trip.
                if (Contents(back) != std::string(reinterpret_cast<const char*>(units.bytes), 2 * units.units)) {
                    Fail("character references did not give their text back");
                }
                return Contents(out);
            });
            break;
        default: {
            const CodePage page = (which & 0x20) != 0 ? CodePage::Cp1252 : CodePage::Iso8859;
            // This is no round trip: encoding reads the input as units, decoding reads the same
            // input as single bytes. For 5 bytes, 2 units are encoded and 5 bytes are decoded to
            // 10. The decoded part has a fixed length, so the joined string keeps the two results
            // apart.
            SameAtEveryLevel("code page", [&] {
                std::vector<unsigned char> encoded = Output(units.units);
                const std::size_t written = EncodeToCodePage(page, units, encoded.data());
                std::vector<unsigned char> decoded = Output(2 * text.size());
                DecodeFromCodePage(page, text.text(), decoded.data());
                return std::string(reinterpret_cast<const char*>(encoded.data()), written) + '|' +
                       std::string(reinterpret_cast<const char*>(decoded.data()), 2 * text.size());
            });
            break;
        }
    }
}

// `bytes` as UTF-16 code units, low byte first, one unit a byte.
std::string Widened(const std::string& bytes) {
    std::string units;
    // The list form appends the zero byte as well; a C string would end at it. The letter A
    // becomes 41 00.
    for (char byte : bytes) units += {byte, '\0'};
    return units;
}

// The checked-in corpus: every kernel and coder on a text of a few KiB, and one byte counted over two full
// rounds of the SSE2 kernel's per-lane counters and a tail (255 blocks of 16 bytes a round).
std::vector<std::string> Seeds() {
    const std::string text = MixedText(3000);
    std::vector<std::string> seeds;
    // Writes the fields in the order the entry point and the two families read them. A second
    // string given to a family that will not read it is dropped, as its bytes would otherwise
    // become part of the text.
    auto add = [&](std::uint8_t family, std::uint8_t which, std::string_view second, const std::string& rest) {
        SeedWriter seed;
        seed.Byte(family);
        seed.Byte(which);
        if (family == 0 || (which & 0x10) != 0) seed.Bytes(second);  // what each family reads
        seed.Rest(rest);
        seeds.push_back(seed.bytes());
    };
    // Byte kernels (family 0): each bit-wise operation with a key of each size, then the others.
    for (int keySize = 0; keySize < 5; ++keySize) {
        // For keySize 4 this is 9 * (1 + 12) = 117: 117 % 9 = 0 picks the combine case, 117 / 9 %
        // 3 = 1 the operation and 117 / 27 % 5 = 4 a key of 16 bytes.
        add(0, static_cast<std::uint8_t>(9 * (keySize % 3 + 3 * keySize)), "0123456789abcdef", text);
    }
    add(0, 1, "\x80\x01", text);
    // Two bytes, so the sequence count runs as well as the byte count.
    add(0, 2, "ab", text);
    add(0, 2, "a", std::string(4000, 'a'));
    add(0, 2, "a", std::string(2 * 255 * 16 + 1, 'a'));
    add(0, 3, "x", text);
    std::string hex;
    // The high digit is written in lower case and the low one in upper, so AF becomes aF and the
    // decoder meets both cases.
    for (unsigned char byte : text.substr(0, 1500))
        hex += {"0123456789abcdef"[byte >> 4], "0123456789ABCDEF"[byte & 15]};
    add(0, 4, "x", hex);
    // Adding 9 * 15 keeps the remainder and sets the top bit: 5 + 135 = 140 is 0x8C, still case 5,
    // now with the plus option on.
    for (std::uint8_t which : {5, 5 + 9 * 15, 6, 7, 7 + 9 * 15, 8}) add(0, which, which == 6 ? "=\r\n" : "x", text);
    // Markup coders (family 1): tag removal without and with a replacement, character references decoded
    // and written, the code pages.
    add(1, 0, {}, text);
    add(1, 0x10, "RR", text);
    const std::string units = Widened(text.substr(0, 2000));
    add(1, 1, {}, units);
    // The length is given because the literal contains zero bytes. Its four units are 00E9, 20AC
    // and the surrogate pair D83D DC00, which is U+1F400.
    add(1, 2, {}, units + std::string("\xE9\x00\xAC\x20\x3D\xD8\x00\xDC", 8));
    add(1, 3, {}, units);
    // 0x23 leaves remainder 3, the code page case, with 0x20 set for Cp1252 and 0x10 clear, so no
    // replacement is written.
    add(1, 0x23, {}, units);
    return seeds;
}

}  // namespace
}  // namespace fuzz

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSeedsIfAsked(fuzz::Seeds);
    return 0;
}

// The first byte's parity picks the family, matching the 0 and 1 that Seeds writes. Differences
// are reported through Fail, not through the return value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) {
        fuzz::ByteKernels(input);
    } else {
        fuzz::MarkupCoders(input);
    }
    return 0;
}
