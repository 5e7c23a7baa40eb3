// The block kernels of the code-page coders, in one form per instruction-set level with one signature
// (the file of each SIMD level is code_page_simd_<level>.cpp), and a table per level as the byte kernels
// have. The coders take the table of the usable level once per call; each kernel answers how much it
// coded, and the coder's plain loop codes the rest, so every form gives the same output.
#pragma once

#include <cstddef>

#include "host/cpu_level.h"

namespace texttools {

// The code-page kernels rest on where a page's table is the identity: every byte or unit below 0x100
// outside [excludedFirst, excludedEnd) (ISO 8859-1: nothing excluded; Windows-1252: 0x80 to 0x9F).
struct IdentityRange {
    unsigned excludedFirst;
    unsigned excludedEnd;
};

#define QZR_CODE_PAGE_KERNELS                                                                                       \
    /* Bytes to little-endian units through `table`, in whole blocks of the form's width (the plain form codes \
       none); answers how many bytes it decoded. */    \
    std::size_t DecodeBlocks(const unsigned char* bytes, std::size_t count, unsigned char* units,                   \
                             const char16_t* table, IdentityRange range);                                           \
    /* Little-endian units (any alignment) to bytes, in blocks of 8 units, from the start up to the first unit    \
       outside the identity or up to the last whole block; answers how many units it coded, one byte each. It    \
       may write up to 8 bytes beyond them (never past `count` bytes). */ \
    std::size_t EncodeIdentityBlocks(const unsigned char* units, std::size_t count, unsigned char* bytes,           \
                                     IdentityRange range);                                                          \
    /* The same for a page that is the identity below 0x100 and holds nothing above (ISO 8859-1): the whole     \
       blocks of 8 units of `count`, dropping the units of 0x100 and above. Answers how many units it read, and  \
       stores in `written` how many bytes it wrote (never more than `count`). */   \
    std::size_t EncodeBlocksDroppingHigh(const unsigned char* units, std::size_t count, unsigned char* bytes,       \
                                         std::size_t* written);

namespace plain {
QZR_CODE_PAGE_KERNELS
}  // namespace plain

#if defined(__i386__) || defined(__x86_64__)
#define QZR_HAVE_CODE_PAGE_SIMD_KERNELS 1
namespace sse2 {
QZR_CODE_PAGE_KERNELS
}  // namespace sse2
// The ISO 8859-1 encoder 16 units a step by SSSE3's shuffle (the last 8 to 15 by the SSE2 form).
namespace ssse3 {
std::size_t EncodeBlocksDroppingHigh(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                     std::size_t* written);
}  // namespace ssse3
#endif

#undef QZR_CODE_PAGE_KERNELS

// One kernel of each kind, of one level.
struct CodePageKernelTable {
    decltype(&plain::DecodeBlocks) DecodeBlocks;
    decltype(&plain::EncodeIdentityBlocks) EncodeIdentityBlocks;
    decltype(&plain::EncodeBlocksDroppingHigh) EncodeBlocksDroppingHigh;
};

// The table of one level: its own kernels over those of the levels below. Only a level up to
// host::UsableCpuLevel() may be run.
const CodePageKernelTable& CodePageKernelsOfLevel(host::CpuLevel level);

}  // namespace texttools
