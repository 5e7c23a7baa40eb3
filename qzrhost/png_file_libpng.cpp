// PNG files through libpng's classic reading interface (the simplified one takes 16-bit samples for
// linear light and converts them) and its simplified writing interface.
#include <png.h>

#include <cctype>
#include <csetjmp>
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

// The file's bytes as libpng reads them.
struct MemorySource {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (source->size - source->at < length) png_error(png, "truncated");
    std::memcpy(out, source->bytes + source->at, length);
    source->at += length;
}

// libpng reports a fault by this jump; its messages are not printed (the caller says what failed).
void Refuse(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void Ignore(png_structp, png_const_charp) {}

// The transformations to 8-bit RGB as a viewer shows the file: the high byte of 16-bit samples, the
// palette's colours, grey as three channels, no alpha; then the size of a decoded row. The longjmp of a
// fault lands in this frame, which holds no object with a destructor.
bool ReadHeaderAndTransform(png_structp png, png_infop info, png_size_t& rowBytes) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_palette_to_rgb(png);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rowBytes = png_get_rowbytes(png, info);
    return png_get_bit_depth(png, info) == 8 && png_get_channels(png, info) == 3;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

}  // namespace

bool DecodeCheckedPng(std::string_view bytes, const PngHeader& header, RgbImage& image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Refuse, Ignore);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    MemorySource source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
    png_set_read_fn(png, &source, ReadFromMemory);
    // The structure was checked before: the sizes are those of the header, within the tool's limit.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_size_t rowBytes = 0;
    bool decoded =
        info != nullptr && ReadHeaderAndTransform(png, info, rowBytes) && rowBytes == std::size_t{header.width} * 3;
    std::vector<png_byte> rgb;
    std::vector<png_bytep> rows;
    if (decoded) {
        rgb.resize(rowBytes * header.height);
        for (std::uint32_t y = 0; y < header.height; ++y) rows.push_back(rgb.data() + rowBytes * y);
        decoded = ReadRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (!decoded) return false;
    image.width = static_cast<std::int32_t>(header.width);
    image.height = static_cast<std::int32_t>(header.height);
    image.colors.resize(std::size_t{header.width} * header.height);
    for (std::size_t i = 0; i < image.colors.size(); ++i) {
        const png_byte* pixel = &rgb[i * 3];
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
