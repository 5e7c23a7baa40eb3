// PNG files through libpng's simplified interface.
#include <png.h>

#include <cctype>
#include <cstring>
#include <string>

#include "qzrhost/png_file.h"

namespace qzrhost {
namespace {

// libpng's message as this tool's errors read: "not a PNG file", "no such file or directory".
std::string Reason(const png_image& png) {
    std::string reason = png.message;
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

}  // namespace

bool ReadPng(const std::string& path, RgbImage& image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        *error = Reason(png);
        return false;
    }
    // Read with alpha, which is then dropped: the colours as stored, not composed onto a background.
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 || static_cast<std::uint64_t>(png.width) * png.height > (1u << 28)) {
        png_image_free(&png);
        *error = "a picture of " + std::to_string(png.width) + " x " + std::to_string(png.height) + " pixels is not made";
        return false;
    }
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) {
        *error = Reason(png);
        return false;
    }
    image.width = static_cast<std::int32_t>(png.width);
    image.height = static_cast<std::int32_t>(png.height);
    image.colors.resize(static_cast<std::size_t>(png.width) * png.height);
    for (std::size_t i = 0; i < image.colors.size(); ++i) {
        const png_byte* pixel = &rgba[i * 4];
        image.colors[i] = static_cast<std::uint32_t>(pixel[0]) << 16 | pixel[1] << 8 | pixel[2];
    }
    return true;
}

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
    std::vector<png_byte> rgb(image.colors.size() * 3);
    for (std::size_t i = 0; i < image.colors.size(); ++i) {
        rgb[i * 3] = static_cast<png_byte>(image.colors[i] >> 16);
        rgb[i * 3 + 1] = static_cast<png_byte>(image.colors[i] >> 8);
        rgb[i * 3 + 2] = static_cast<png_byte>(image.colors[i]);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        *error = Reason(png);
        return false;
    }
    return true;
}

}  // namespace qzrhost
