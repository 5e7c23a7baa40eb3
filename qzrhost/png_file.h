// Pictures to and from PNG files: libpng natively, Windows' own imaging codecs (WIC) in qzrhost.exe,
// so that the Windows tool needs nothing beside the system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qzrhost {

// The colours of an image, 0xRRGGBB, row by row from the top. A PNG's alpha channel is not read and
// none is written: a picture's fourth byte is no transparency.
struct RgbImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> colors;
};

// Any PNG the codec reads (palette, grey, 16 bits per channel, with or without alpha) as 8-bit colours.
// False with `error` saying why (no such file, not a PNG, damaged).
bool ReadPng(const std::string& path, RgbImage& image, std::string* error);
// An 8-bit RGB PNG of `image`; false with `error` saying why.
bool WritePng(const std::string& path, const RgbImage& image, std::string* error);

}  // namespace qzrhost
