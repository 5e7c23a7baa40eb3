// The hot byte loops of the string coders, each in two forms with one signature: the plain kernel, written
// exactly as the rule and the reference, and an SSE2 kernel that gives the same bytes 16 at a time (a few
// have AVX2 or SSSE3 forms too). No kernel reads or writes a byte outside the spans it is given, and no
// output span may overlap an input. Callers take the kernels of this processor from SelectedKernels(); the
// kernel tests compare the forms directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/cpu_level.h"

namespace texttools {

enum class BitOperation : std::uint8_t { And, Or, Xor };

// Calls run(op) with the operation as a compile-time constant (std::integral_constant), so that each
// kernel's loop is compiled once per operation. Always inlined: in a kernel of a level above the
// baseline, `run` is of that level, and only there can it be inlined.
template <typename Run>
[[gnu::always_inline]] inline void ForOperation(BitOperation operation, Run run) {
    switch (operation) {
        case BitOperation::And: return run(std::integral_constant<BitOperation, BitOperation::And>{});
        case BitOperation::Or: return run(std::integral_constant<BitOperation, BitOperation::Or>{});
        case BitOperation::Xor: return run(std::integral_constant<BitOperation, BitOperation::Xor>{});
    }
}

// Whether the SSE2 kernels may run: the libraries' one processor level (host/cpu_level.h), always at
// least SSE2 on x86-64 unless a test caps it.
bool UseSse2();

#define QZR_BYTE_KERNELS                                                                                               \
    /* out[i] = a[i] OP b[i] for i < count. */                                                                         \
    void Combine(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,           \
                 std::size_t count);                                                                                   \
    /* out[i] = a[i] OP key[i mod keySize] for i < count, with keySize 1, 2, 4, 8 or 16. */                            \
    void CombineRepeating(BitOperation operation, const unsigned char* a, const unsigned char* key,                    \
                          std::size_t keySize, unsigned char* out, std::size_t count);                                 \
    /* The two above for outputs larger than the caches: the same bytes, stored past the caches where the  \
       form can (the plain form cannot), ordered before the kernel returns. */           \
    void CombineStreaming(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,  \
                          std::size_t count);                                                                          \
    void CombineRepeatingStreaming(BitOperation operation, const unsigned char* a, const unsigned char* key,           \
                                   std::size_t keySize, unsigned char* out, std::size_t count);                        \
    /* -1, 0 or 1 as the first differing byte of a is smaller or larger, unsigned; 0 when all agree. */                \
    int Compare(const unsigned char* a, const unsigned char* b, std::size_t count);                                    \
    /* How many bytes of text equal `byte`. */                                                                         \
    std::size_t CountByte(const unsigned char* text, std::size_t size, unsigned char byte);                            \
    /* Non-overlapping matches of find (at least 2 bytes) in text, left to right. */                                   \
    std::size_t CountSequence(const unsigned char* text, std::size_t size, const unsigned char* find,                  \
                              std::size_t findSize);                                                                   \
    /* Bytes from 0x20 to 0x7F copied, every other byte replaced. */                                                   \
    void ReplaceNonPrintable(const unsigned char* text, std::size_t size, unsigned char replacement,                   \
                             unsigned char* out);                                                                      \
    /* Two upper-case hex digits per byte, high nibble first: 2 × size bytes written. */                              \
    void EncodeHex(const unsigned char* bytes, std::size_t size, unsigned char* out);                                  \
    /* One byte per pair of digits, either case, any other character read as 0: `pairs` bytes written. */              \
    void DecodeHex(const unsigned char* digits, std::size_t pairs, unsigned char* out);                                \
    /* Percent escapes decoded (two hex digits after %, either case, others and those past the end read as    \
       0), + as a space with plusIsSpace, every other byte kept: the number of bytes written to out, which     \
       holds `size` bytes (those past the ones written may be changed too). */        \
    std::size_t DecodePercent(const unsigned char* text, std::size_t size, bool plusIsSpace, unsigned char* out);      \
    /* The length of the prefix of text that holds none of the three bytes. */                                         \
    std::size_t RunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second,     \
                           unsigned char third);                                                                       \
    /* The kernels below copy the prefix they measure to `out`, which holds `size` bytes; those past the prefix  \
       may be changed too. They answer the prefix's length. */     \
    /* The prefix that holds none of the three bytes. */                                                               \
    std::size_t CopyRunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second, \
                               unsigned char third, unsigned char* out);                                               \
    /* The prefix whose bytes URL escaping keeps as they are (`+` too with keepPlus). */                               \
    std::size_t CopyUrlKeptRun(const unsigned char* text, std::size_t size, bool keepPlus, unsigned char* out);        \
    /* The prefix made of quoted-printable literals (33 to 60 and 62 to 126) and of blanks (space, tab) each   \
       followed, inside the text, by a literal: those the encoder writes as they are. */       \
    std::size_t CopyQuotedPrintableLiterals(const unsigned char* text, std::size_t size, unsigned char* out);

namespace plain {
QZR_BYTE_KERNELS
}  // namespace plain

#if defined(__i386__) || defined(__x86_64__)
#define QZR_HAVE_SSE2_KERNELS 1
namespace sse2 {
QZR_BYTE_KERNELS
}  // namespace sse2
#endif

#undef QZR_BYTE_KERNELS

#if defined(QZR_HAVE_SSE2_KERNELS)
// Higher instruction sets for a few kernels, where the processor (and, for AVX2, the system) runs them:
// SSSE3's byte shuffle drops the digits of percent escapes; AVX2 compares 32 bytes at a time as the C
// library's memcmp does, and combines long texts 32 bytes a store. Each level's table holds those the level
// allows (byte_kernels.cpp), and a call takes the table of the processor's level.
#define QZR_HAVE_SSSE3_KERNELS 1
#define QZR_HAVE_AVX2_KERNELS 1
bool UseSsse3();
bool UseAvx2();
namespace ssse3 {
std::size_t DecodePercent(const unsigned char* text, std::size_t size, bool plusIsSpace, unsigned char* out);
}  // namespace ssse3
namespace avx2 {
int Compare(const unsigned char* a, const unsigned char* b, std::size_t count);
void CombineStreaming(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,
                      std::size_t count);
void CombineRepeatingStreaming(BitOperation operation, const unsigned char* a, const unsigned char* key,
                               std::size_t keySize, unsigned char* out, std::size_t count);
}  // namespace avx2
#endif

// One kernel of each kind, the best form this processor runs.
struct ByteKernelTable {
    decltype(&plain::Combine) Combine;
    decltype(&plain::CombineRepeating) CombineRepeating;
    decltype(&plain::CombineStreaming) CombineStreaming;
    decltype(&plain::CombineRepeatingStreaming) CombineRepeatingStreaming;
    decltype(&plain::Compare) Compare;
    decltype(&plain::CountByte) CountByte;
    decltype(&plain::CountSequence) CountSequence;
    decltype(&plain::ReplaceNonPrintable) ReplaceNonPrintable;
    decltype(&plain::EncodeHex) EncodeHex;
    decltype(&plain::DecodeHex) DecodeHex;
    decltype(&plain::DecodePercent) DecodePercent;
    decltype(&plain::RunWithout) RunWithout;
    decltype(&plain::CopyRunWithout) CopyRunWithout;
    decltype(&plain::CopyUrlKeptRun) CopyUrlKeptRun;
    decltype(&plain::CopyQuotedPrintableLiterals) CopyQuotedPrintableLiterals;
};

// The table of each instruction-set level: its own kernels over those of the levels below. Only a level
// up to host::UsableCpuLevel() may be run.
extern const host::TablePerLevel<ByteKernelTable> kByteKernelsPerLevel;
inline const ByteKernelTable& KernelsOfLevel(host::CpuLevel level) {
    return host::TableOfLevel(kByteKernelsPerLevel, level);
}

// The kernels of the usable level: one relaxed load of the cached level per call.
inline const ByteKernelTable& SelectedKernels() { return KernelsOfLevel(host::UsableCpuLevel()); }

#define QZR_KERNEL(name) (::texttools::SelectedKernels().name)

}  // namespace texttools
