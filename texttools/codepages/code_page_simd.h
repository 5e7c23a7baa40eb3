// The SIMD kernels of the code-page coders, one namespace per instruction set (the file of each is
// code_page_simd_<set>.cpp). The coders run them where the processor check (markup/markup_simd.h)
// allows; each has the plain loop of code_pages.cpp beside it, which gives the same output.
#pragma once

#include <cstddef>

namespace texttools {

// The code-page kernels rest on where a page's table is the identity: every byte or unit below 0x100
// outside [excludedFirst, excludedEnd) (ISO 8859-1: nothing excluded; Windows-1252: 0x80 to 0x9F).
struct IdentityRange {
    unsigned excludedFirst;
    unsigned excludedEnd;
};

namespace sse2 {

// Bytes to little-endian units through `table`, 16 bytes a block: the whole blocks of `count`; answers
// how many bytes it decoded (the caller decodes the rest).
std::size_t DecodeBlocks(const unsigned char* bytes, std::size_t count, unsigned char* units,
                         const char16_t* table, IdentityRange range);

// Little-endian units (any alignment) to bytes, 8 units a block, from the start up to the first unit
// outside the identity or up to the last whole block; answers how many units it coded, one byte each.
// It may write up to 8 bytes beyond them (never past `count` bytes).
std::size_t EncodeIdentityBlocks(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                 IdentityRange range);

// The same for a page that is the identity below 0x100 and holds nothing above (ISO 8859-1): the whole
// blocks of `count`, dropping the units of 0x100 and above. Answers how many units it read, and stores
// in `written` how many bytes it wrote (never more than `count`). Takes 16 units a block by
// ssse3::EncodeBlocksDroppingHigh where the processor has SSSE3.
std::size_t EncodeBlocksDroppingHigh(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                     std::size_t* written);

}  // namespace sse2

namespace ssse3 {

// sse2::EncodeBlocksDroppingHigh with SSSE3, which the caller has checked for, 16 units a block.
std::size_t EncodeBlocksDroppingHigh(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                     std::size_t* written);

}  // namespace ssse3
}  // namespace texttools
