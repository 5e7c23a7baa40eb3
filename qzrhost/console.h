// What qzrhost reads from its command line and prints: argument values in a small text syntax and
// readable registrations and results.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "testhost/sim_host.h"

namespace qzrhost {

// The syntax of an argument, by the declared type of its parameter:
//   string       text (UTF-8), nil, hex:414243 (raw bytes), utf16:text, latin1:text, macroman:text,
//                ascii:text, raw:text (the text's bytes, no encoding)
//                text:SIZE (printable ASCII, UTF-8), bytes:SIZE (every byte value, no encoding)
//   integer      -12, 0x1F, &h1F         color  #FF8000, 0xFF8000, &hFF8000, or an integer
//   boolean      true, false, 1, 0, or word:0x100 (a raw word, for any integer-like type)
//   picture      png:PATH (a 32-bit picture of a PNG file's colours), png24:PATH, png16:PATH, png8:PATH,
//                nil, picture:WIDTHxHEIGHT or picture:WIDTHxHEIGHTxDEPTH (32, 24, 16, 8; 32 if omitted),
//                either followed by :RRGGBB,RRGGBB,... for its colours row by row (the last fills the rest)
//   memoryblock  file:PATH (the file's bytes), nil, block:SIZE, hex:414243
//   integer()    nil, array:1,-2,3, ramp:N (0 to N - 1), file:PATH (integers as for array:, or
//                separated by white space)
// SIZE is a byte count, with k for 1024 or M for 1024 x 1024 (64k, 16M). Generated contents (text:,
// bytes:, pictures, block:) are a fixed pseudo-random pattern, the same on every run.
// The argument, or nothing with `error` set. Strings are made in `host` and held by the test's side.
std::optional<testhost::Arg> ParseArgument(testhost::SimHost& host, testhost::ValueType type, std::string_view text,
                                           std::string* error);

// Text from the command line as an error quotes it: control bytes (a line break) as \xNN, so that the
// error stays one line.
std::string Printable(std::string_view text);

// The plug-in path for a command-line name: a bare name (TextToolsPlugin) means the build's library.
std::string ResolvePluginPath(std::string_view nameOrPath);

// Prints what the host recorded from the libraries it loaded.
void PrintRegistrations(const testhost::SimHost& host, std::string_view indent);

// The most bytes of a string (characters of its UTF-8 form) that its preview shows unless asked for all.
inline constexpr std::size_t kPreviewBytes = 48;

// A string as its bytes quoted, their hex, its encoding and length, and a text encoding's characters
// in UTF-8; each part cut after kPreviewBytes unless `full`.
std::string DescribeString(const testhost::SimHost& host, const hostabi::HostString* string, bool full = false);
// A picture as WIDTHxHEIGHTxDEPTH: then its colours, rows separated by " / ".
std::string DescribePicture(const testhost::SimHost& host, const void* picture);
// The same, without the colours of a picture of more than 16 pixels.
std::string DescribePictureBriefly(const testhost::SimHost& host, const void* picture);
// The same, with a digest in place of the colours of a picture of more than 16 pixels: its four corner
// pixels and a checksum of every pixel's colour (FNV-1a over the red, green and blue bytes, row by row),
// so that two pictures that differ anywhere show it.
std::string DescribePictureDigest(const testhost::SimHost& host, const void* picture);
// A memory block's size and its bytes in hex, cut after kPreviewBytes unless `full`.
std::string DescribeBlock(const testhost::SimHost& host, const void* block, bool full = false);
// Prints a result value (a string as DescribeString gives it) and the violations of the call.
void PrintResult(const testhost::SimHost& host, const testhost::CallResult& result, std::string_view indent,
                 bool full = false);

}  // namespace qzrhost
