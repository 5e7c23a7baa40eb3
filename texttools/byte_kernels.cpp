// The plain kernels: each the rule written out byte by byte, and the reference for the SSE2 kernels.
#include <array>
#include <atomic>

#include "texttools/byte_kernels.h"
#include "texttools/byte_tables.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace texttools {

// Tells which vector instructions the processor offers and supplies portable byte loops that run
// on any target. The SSE2 kernels pass the bytes after their last whole block to the loops in
// `plain`, and the AVX2 comparison reaches them through the SSE2 one, so each loop must accept a
// count of zero. The loops keep no state and check neither pointers nor the room in `out`; callers
// answer for both.
bool UseSse2() {
#if defined(__x86_64__)
    return true;
#elif defined(__i386__)
    // 0 until asked, then 1 (no) or 2 (yes). Two threads asking at once store the same answer.
    static constinit std::atomic<int> known{0};
    // Relaxed order is enough because the number is all that is shared: no other data is published
    // through it.
    int answer = known.load(std::memory_order_relaxed);
    if (answer == 0) {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        answer = (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & bit_SSE2) != 0) ? 2 : 1;
        known.store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
#else
    return false;
#endif
}

#if defined(QZR_HAVE_AVX2_KERNELS)
bool UseAvx2() {
    // 0 until asked, then 1 (no) or 2 (yes). Two threads asking at once store the same answer.
    static constinit std::atomic<int> known{0};
    int answer = known.load(std::memory_order_relaxed);
    if (answer == 0) {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        bool avx2 = false;
        // AVX2 needs the processor's feature and a system that saves the 256-bit registers (XCR0 bits 1, 2).
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0) {
            // The instruction xgetbv faults unless the system has enabled it, so the OSXSAVE bit
            // has to be tested first.
            unsigned xcr0Low = 0, xcr0High = 0;
            __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
            // Both bits must be set: 7 passes, 3 does not. The leaf 7 query overwrites all four
            // registers, so the leaf 1 bits must be tested before it.
            avx2 = (xcr0Low & 6u) == 6u && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX2) != 0;
        }
        answer = avx2 ? 2 : 1;
        known.store(answer, std::memory_order_relaxed);
    }
    return answer == 2;
}
#endif

namespace plain {

// `out` may be `a` or `b` itself, since each index is read before it is written.
void Combine(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,
             std::size_t count) {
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

// Reads `pattern` by the index within this call: with a count of 20, bytes 16 to 19 meet
// pattern[0] to pattern[3]. A caller that splits a text must therefore split at multiples of 16.
void CombineRepeating(BitOperation operation, const unsigned char* a, const unsigned char* pattern,
                      unsigned char* out, std::size_t count) {
    switch (operation) {
        case BitOperation::And:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] & pattern[i % 16];
            break;
        case BitOperation::Or:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] | pattern[i % 16];
            break;
        case BitOperation::Xor:
            for (std::size_t i = 0; i < count; ++i) out[i] = a[i] ^ pattern[i % 16];
            break;
    }
}

int Compare(const unsigned char* a, const unsigned char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes are unsigned, so 0x80 orders above 0x7F.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

std::size_t CountByte(const unsigned char* text, std::size_t size, unsigned char byte) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) count += text[i] == byte;
    return count;
}

std::size_t CountSequence(const unsigned char* text, std::size_t size, const unsigned char* find,
                          std::size_t findSize) {
    std::size_t count = 0;
    std::size_t position = 0;
    // The size test comes first because the subtraction would wrap for a text shorter than `find`.
    // `findSize` must not be 0: an empty match would never advance; CountOccurrences answers that
    // case itself.
    while (size >= findSize && position <= size - findSize) {
        if (Compare(text + position, find, findSize) == 0) {
            ++count;
            // Skipping the whole match keeps matches apart: "aa" in "aaaa" counts 2, at 0 and 2.
            position += findSize;
        } else {
            ++position;
        }
    }
    return count;
}

void ReplaceNonPrintable(const unsigned char* text, std::size_t size, unsigned char replacement,
                         unsigned char* out) {
    for (std::size_t i = 0; i < size; ++i) out[i] = IsPrintableByte(text[i]) ? text[i] : replacement;
}

void EncodeHex(const unsigned char* bytes, std::size_t size, unsigned char* out) {
    for (std::size_t i = 0; i < size; ++i) {
        // Byte 0x3A takes digits 3 and 10 of the table. `out` needs twice `size` bytes and cannot
        // be the input, whose second byte the first step would overwrite.
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
}

void DecodeHex(const unsigned char* digits, std::size_t pairs, unsigned char* out) {
    for (std::size_t i = 0; i < pairs; ++i) {
        // Digit values 4 and 1 give 0x41. Nothing here rejects a non-digit; it contributes
        // whatever the table holds.
        out[i] = static_cast<unsigned char>(kHexValues[digits[2 * i]] << 4 | kHexValues[digits[2 * i + 1]]);
    }
}

std::size_t DecodePercent(const unsigned char* text, std::size_t size, bool plusIsSpace, unsigned char* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = text[i];
        if (c == '%') {
            // A digit missing at the end counts as 0, so a final "%4" gives 0x40 and a lone "%"
            // gives a zero byte.
            const unsigned high = i + 1 < size ? kHexValues[text[i + 1]] : 0;
            const unsigned low = i + 2 < size ? kHexValues[text[i + 2]] : 0;
            out[written++] = static_cast<unsigned char>(high << 4 | low);
            i += 3;  // past the end too: the escape ends the text
        } else {
            // Only a literal plus becomes a space; one decoded from "%2B" is not looked at again.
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
    return i;
}

std::size_t CopyRunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second,
                           unsigned char third, unsigned char* out) {
    std::size_t i = 0;
    // The byte that ends the run is not copied. The SSE2 version may store bytes beyond the run,
    // so callers can rely only on the returned length.
    for (; i < size && text[i] != first && text[i] != second && text[i] != third; ++i) out[i] = text[i];
    return i;
}

std::size_t CopyUrlKeptRun(const unsigned char* text, std::size_t size, bool keepPlus, unsigned char* out) {
    const UrlEscapeOption option = keepPlus ? UrlEscapeOption::PercentSpace : UrlEscapeOption::PlusSpace;
    std::size_t i = 0;
    for (; i < size && UrlKeepsByte(text[i], option); ++i) out[i] = text[i];
    return i;
}

std::size_t CopyQuotedPrintableLiterals(const unsigned char* text, std::size_t size, unsigned char* out) {
    std::size_t i = 0;
    // The SSE2 kernel tests for 33 to 126 except '=' without this table, so a change to the
    // Literal class must be made there too.
    for (; i < size && kQuotedPrintableClasses[text[i]] == QuotedPrintableClass::Literal; ++i) out[i] = text[i];
    return i;
}

}  // namespace plain
}  // namespace texttools
