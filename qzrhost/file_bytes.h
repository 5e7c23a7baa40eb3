// Reading a whole file named on the command line, with the reasons it cannot be read in words that are
// the same in the native and the Windows tool.
#pragma once

#include <cstddef>
#include <string>

namespace qzrhost {

// The most bytes the tool reads from one file: what the largest generated argument holds (1 GiB).
inline constexpr std::size_t kLargestFileBytes = std::size_t{1} << 30;

// The file at `path` (UTF-8) into `bytes`; false with `error` saying why in words: "no such file", "it is
// a folder", "it cannot be opened", "it cannot be read", or that it is larger than `limit` bytes.
bool ReadFileBytes(const std::string& path, std::size_t limit, std::string& bytes, std::string* error);

// A count as a person reads it and as the command line writes sizes: "1000 bytes", "16M (16777216
// bytes)"; `noun` for other things than bytes.
std::string ByteCount(unsigned long long count, const char* noun = "bytes");

}  // namespace qzrhost
