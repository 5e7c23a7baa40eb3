// The plain kernels: each the rule written out byte by byte, and the reference for the SSE2 kernels.
#include <array>

#include "texttools/bytes/byte_kernels.h"
#include "texttools/bytes/byte_tables.h"

namespace texttools {

namespace {

// Compares the levels as plain numbers, so this holds only while host::CpuLevel lists its levels
// in ascending order, each one including the instruction sets of those below it.
bool LevelUsable(host::CpuLevel level) { return static_cast<int>(host::UsableCpuLevel()) >= static_cast<int>(level); }

}  // namespace

bool UseSse2() { return LevelUsable(host::CpuLevel::Sse2); }

#if defined(QZR_HAVE_SSE2_KERNELS)
bool UseSsse3() { return LevelUsable(host::CpuLevel::Ssse3); }

bool UseAvx2() { return LevelUsable(host::CpuLevel::Avx2); }
#endif

namespace {

// Filled by position, so the entries must stand in the member order of ByteKernelTable. Some
// neighbours share one signature, such as CombineRepeating and CombineRepeatingStreaming, and
// swapping kernels of the same type would still compile.
constexpr ByteKernelTable kPlainKernels = {
    &plain::Combine,
    &plain::CombineRepeating,
    &plain::CombineStreaming,
    &plain::CombineRepeatingStreaming,
    &plain::Compare,
    &plain::CountByte,
    &plain::CountSequence,
    &plain::ReplaceNonPrintable,
    &plain::EncodeHex,
    &plain::DecodeHex,
    &plain::DecodePercent,
    &plain::RunWithout,
    &plain::CopyRunWithout,
    &plain::CopyUrlKeptRun,
    &plain::CopyQuotedPrintableLiterals,
};

#if defined(QZR_HAVE_SSE2_KERNELS)
constexpr ByteKernelTable kSse2Kernels = {
    &sse2::Combine,
    &sse2::CombineRepeating,
    &sse2::CombineStreaming,
    &sse2::CombineRepeatingStreaming,
    &sse2::Compare,
    &sse2::CountByte,
    &sse2::CountSequence,
    &sse2::ReplaceNonPrintable,
    &sse2::EncodeHex,
    &sse2::DecodeHex,
    &sse2::DecodePercent,
    &sse2::RunWithout,
    &sse2::CopyRunWithout,
    &sse2::CopyUrlKeptRun,
    &sse2::CopyQuotedPrintableLiterals,
};

// Takes the table by value, so the lower level's table stays as it is and each kernel not assigned
// here is inherited from it.
constexpr ByteKernelTable WithSsse3(ByteKernelTable table) {
    table.DecodePercent = &ssse3::DecodePercent;
    return table;
}

constexpr ByteKernelTable WithAvx2(ByteKernelTable table) {
    table.Compare = &avx2::Compare;
    table.CombineStreaming = &avx2::CombineStreaming;
    table.CombineRepeatingStreaming = &avx2::CombineRepeatingStreaming;
    return table;
}

constexpr ByteKernelTable kSsse3Kernels = WithSsse3(kSse2Kernels);
// Built on the SSSE3 table rather than the SSE2 one, so this level keeps the SSSE3 DecodePercent
// beside its own three kernels.
constexpr ByteKernelTable kAvx2Kernels = WithAvx2(kSsse3Kernels);
#endif

}  // namespace

#if defined(QZR_HAVE_SSE2_KERNELS)
// One entry per level, lowest first; the highest level has no kernels of its own and shares the
// AVX2 table. The extern declaration in the header gives this constexpr object external linkage,
// without which it would be local to this file.
constexpr host::TablePerLevel<ByteKernelTable> kByteKernelsPerLevel = {&kPlainKernels, &kSse2Kernels, &kSsse3Kernels,
                                                                       &kAvx2Kernels, &kAvx2Kernels};
#else
// Each level still needs an entry, so that a lookup by any level finds kernels that exist in this
// build.
constexpr host::TablePerLevel<ByteKernelTable> kByteKernelsPerLevel = {&kPlainKernels, &kPlainKernels, &kPlainKernels,
                                                                       &kPlainKernels, &kPlainKernels};
#endif

namespace plain {

void Combine(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,
             std::size_t count) {
    // The switch stands outside the loops, so the operation is chosen once per call and not once
    // per byte. A value outside the three enumerators writes nothing.
    switch (operation) {
        case BitOperation::And:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] & b[i];
            break;
        case BitOperation::Or:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] | b[i];
            break;
        case BitOperation::Xor:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] ^ b[i];
            break;
    }
}

// The key starts again at its first byte on each call, so a caller that splits a text must cut it
// at multiples of keySize. keySize must not be 0, as the remainder would be undefined.
void CombineRepeating(BitOperation operation, const unsigned char* a, const unsigned char* key, std::size_t keySize,
                      unsigned char* out, std::size_t count) {
    switch (operation) {
        case BitOperation::And:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] & key[i % keySize];
            break;
        case BitOperation::Or:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] | key[i % keySize];
            break;
        case BitOperation::Xor:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] ^ key[i % keySize];
            break;
    }
}

void CombineStreaming(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,
                      std::size_t count) {
    // Portable C++ has no store that bypasses the caches, so the plain form is the ordinary loop.
    Combine(operation, a, b, out, count);
}

void CombineRepeatingStreaming(BitOperation operation, const unsigned char* a, const unsigned char* key,
                               std::size_t keySize, unsigned char* out, std::size_t count) {
    CombineRepeating(operation, a, key, keySize, out, count);
}

int Compare(const unsigned char* a, const unsigned char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes are unsigned, so 0x80 orders above 0x7F; with signed char it would order
        // below.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

std::size_t CountByte(const unsigned char* text, std::size_t size, unsigned char byte) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) count += text[i] == byte;
    return count;
}

// A match moves on by its whole length, a mismatch by one byte: "aa" is found twice in "aaaa" (at
// 0 and 2) but once in "aaa". findSize must not be 0, since an empty match would never advance the
// position.
std::size_t CountSequence(const unsigned char* text, std::size_t size, const unsigned char* find,
                          std::size_t findSize) {
    std::size_t count = 0;
    std::size_t position = 0;
    // The size test comes first because size - findSize is unsigned and would wrap to a huge
    // number for a text shorter than the sequence, letting Compare read past its end.
    while (size >= findSize && position <= size - findSize) {
        if (Compare(text + position, find, findSize) == 0) {
            ++count;
            position += findSize;
        } else {
            ++position;
        }
    }
    return count;
}

void ReplaceNonPrintable(const unsigned char* text, std::size_t size, unsigned char replacement, unsigned char* out) {
    for (std::size_t i = 0; i < size; ++i) out[i] = IsPrintableByte(text[i]) ? text[i] : replacement;
}

void EncodeHex(const unsigned char* bytes, std::size_t size, unsigned char* out) {
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
}

void DecodeHex(const unsigned char* digits, std::size_t pairs, unsigned char* out) {
    for (std::size_t i = 0; i < pairs; ++i) {
        // The first digit is the high nibble: "4", "1" gives 0x41. A character that is no hex
        // digit counts as 0, so "4G" gives 0x40.
        out[i] = static_cast<unsigned char>(kHexValues[digits[2 * i]] << 4 | kHexValues[digits[2 * i + 1]]);
    }
}

// Each step writes one byte and consumes one or three, so the output never outgrows the text.
std::size_t DecodePercent(const unsigned char* text, std::size_t size, bool plusIsSpace, unsigned char* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = text[i];
        if (c == '%') {
            // Each digit is checked against the end by itself, so a cut-off escape still gives a
            // byte: a text ending in "%4" yields 0x40, and one ending in "%" yields 0.
            const unsigned high = i + 1 < size ? kHexValues[text[i + 1]] : 0;
            const unsigned low = i + 2 < size ? kHexValues[text[i + 2]] : 0;
            out[written++] = static_cast<unsigned char>(high << 4 | low);
            // Three bytes are consumed even when they are not hex digits, so "%zz" becomes a
            // single zero byte and neither z is copied.
            i += 3;  // past the end too: the escape ends the text
        } else {
            out[written++] = c == '+' && plusIsSpace ? ' ' : c;
            ++i;
        }
    }
    return written;
}

std::size_t RunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second,
                       unsigned char third) {
    std::size_t i = 0;
    while (i < size && text[i] != first && text[i] != second && text[i] != third) ++i;
    // Equals size when none of the three occurs, so a caller must check for the end before reading
    // the byte at this index. Passing the same byte twice searches for fewer distinct ones.
    return i;
}

std::size_t CopyRunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second,
                           unsigned char third, unsigned char* out) {
    std::size_t i = 0;
    // The stopping byte is neither copied nor counted; the caller has to deal with it before
    // measuring the next run.
    for (; i < size && text[i] != first && text[i] != second && text[i] != third; ++i) out[i] = text[i];
    return i;
}

std::size_t CopyUrlKeptRun(const unsigned char* text, std::size_t size, bool keepPlus, unsigned char* out) {
    // UrlKeepsByte takes an escape option, not a flag, so keepPlus is mapped to the option under
    // which it keeps "+". Nothing is escaped here.
    const UrlEscapeOption option = keepPlus ? UrlEscapeOption::PercentSpace : UrlEscapeOption::PlusSpace;
    std::size_t i = 0;
    for (; i < size && UrlKeepsByte(text[i], option); ++i) out[i] = text[i];
    return i;
}

std::size_t CopyQuotedPrintableLiterals(const unsigned char* text, std::size_t size, unsigned char* out) {
    auto classOf = [text](std::size_t i) { return kQuotedPrintableClasses[text[i]]; };
    std::size_t i = 0;
    for (; i < size; ++i) {
        const QuotedPrintableClass c = classOf(i);
        // A blank needs a literal right after it within the span. "a b" is copied whole, "a  b"
        // stops after the "a" because the first blank is followed by another, and "ab " stops at 2
        // because its blank is last. The bound on i + 1 also keeps the look-ahead from reading
        // past the end.
        const bool kept =
            c == QuotedPrintableClass::Literal ||
            (c == QuotedPrintableClass::Whitespace && i + 1 < size && classOf(i + 1) == QuotedPrintableClass::Literal);
        if (!kept) break;
        out[i] = text[i];
    }
    return i;
}

}  // namespace plain
}  // namespace texttools
