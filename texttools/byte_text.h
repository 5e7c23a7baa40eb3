// The bytes of one text as the string coders see it.
#pragma once

#include <cstddef>

namespace texttools {

// `size` bytes of text, any values; `data[size]` is a zero byte that belongs to the text's storage.
struct ByteText {
    const unsigned char* data;
    std::size_t size;
};

}  // namespace texttools
