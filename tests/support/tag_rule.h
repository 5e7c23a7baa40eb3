// Tag removal by its rule, one byte at a time: the reference that the tests and the fuzz targets hold
// the coder to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support {

// The bytes of `text` outside angle brackets, each byte inside one as `replacement`. A '<' opens a level
// and a '>' closes one; a '>' with none open is dropped and opens nothing.
inline std::string RemoveTagsByTheRule(std::string_view text, std::string_view replacement) {
    std::string out;
    std::size_t depth = 0;
    for (const char byte : text) {
        if (byte == '<') {
            ++depth;
        } else if (byte == '>') {
            if (depth != 0) --depth;
        } else if (depth == 0) {
            out.push_back(byte);
        } else {
            out += replacement;
        }
    }
    return out;
}

}  // namespace support
