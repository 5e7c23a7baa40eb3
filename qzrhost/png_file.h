// Pictures to and from PNG files: libpng natively, Windows' own imaging codecs (WIC) in qzrhost.exe,
// so that the Windows tool needs nothing beside the system. The file's structure is checked before
// either codec sees it, so that both builds refuse a file for the same reason in the same words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qzrhost {

// The colours of an image, 0xRRGGBB, row by row from the top. A PNG's alpha channel is not read and
// none is written: a picture's fourth byte is no transparency.
struct RgbImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> colors;
};

// The most pixels the tool decodes into one picture, as for picture:WIDTHxHEIGHT.
inline constexpr std::int64_t kLargestPicturePixels = std::int64_t{1} << 28;

// Any PNG (palette, grey, grey and alpha, RGB, RGBA; 1 to 16 bits per sample; interlaced or not) as
// 8-bit colours the way a viewer shows it: a 16-bit sample by its high byte, a palette's entries, grey
// as three equal channels, the alpha channel and transparency left out, no gamma applied. False with
// `error` saying why in words: the file cannot be opened, it is not a PNG, it is truncated or damaged,
// or it is of a kind that is not read.
bool ReadPng(const std::string& path, RgbImage& image, std::string* error);
bool DecodePng(std::string_view bytes, RgbImage& image, std::string* error);
// An 8-bit RGB PNG of `image`; false with `error` saying why.
bool WritePng(const std::string& path, const RgbImage& image, std::string* error);

// What a PNG's header says of its image.
struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
};

// The codec of the build: the pixels of `bytes`, a PNG whose structure has been checked and whose
// header is `header`, into `image`; false when the codec cannot decode its image data.
bool DecodeCheckedPng(std::string_view bytes, const PngHeader& header, RgbImage& image);

}  // namespace qzrhost
