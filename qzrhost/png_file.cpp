// What both codecs share: reading the file and checking its chunks, so that a file is refused for the
// same reason in both builds whatever each codec would make of it.
#include <array>
#include <cstring>

#include "qzrhost/file_bytes.h"
#include "qzrhost/png_file.h"

namespace qzrhost {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The CRC-32 of PNG chunks (ISO 3309, reflected, polynomial 0xEDB88320), one table entry per byte value.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t Crc(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Printable chunk types as they are, others by their bytes' values.
std::string ChunkName(std::string_view type) {
    for (const char c : type) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return "of type " + std::to_string(BigEndian(type, 0));
        }
    }
    return std::string(type);
}

// The bit depths each colour type may have.
bool ValidDepth(int colourType, int bitDepth) {
    switch (colourType) {
        case 0: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
        case 3: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case 2:
        case 4:
        case 6: return bitDepth == 8 || bitDepth == 16;
    }
    return false;
}

// The chunks from the signature to IEND: each whole and with its checksum, the header first and valid,
// a palette where one is needed, image data present, no critical chunk but the four of the format.
// Empty when the file can go to the codec, else why not.
std::string CheckStructure(std::string_view bytes, PngHeader& header) {
    if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        return "not a PNG file (it does not begin with the PNG signature)";
    }
    bool sawHeader = false, sawPalette = false, sawData = false;
    std::size_t at = sizeof kPngSignature;
    for (;;) {
        if (bytes.size() - at < 8) {
            return "truncated: the file ends after " + std::to_string(bytes.size()) + " bytes, before its IEND chunk";
        }
        const std::uint32_t length = BigEndian(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string name = ChunkName(type);
        if (length > 0x7FFFFFFFu) return "damaged: chunk " + name + " claims " + std::to_string(length) + " bytes";
        if (bytes.size() - at - 8 < std::uint64_t{length} + 4) {
            return "truncated: the file ends inside its " + name + " chunk";
        }
        const std::string_view data = bytes.substr(at + 8, length);
        if (Crc(bytes.substr(at + 4, 4 + std::size_t{length})) != BigEndian(bytes, at + 8 + length)) {
            return "damaged: its " + name + " chunk fails its checksum";
        }
        at += 12 + std::size_t{length};
        if (!sawHeader && type != "IHDR") return "damaged: it does not begin with an IHDR chunk";
        if (type == "IHDR") {
            if (sawHeader || length != 13) return "damaged: its IHDR chunk is not one of 13 bytes";
            sawHeader = true;
            header.width = BigEndian(data, 0);
            header.height = BigEndian(data, 4);
            header.bitDepth = static_cast<unsigned char>(data[8]);
            header.colourType = static_cast<unsigned char>(data[9]);
            header.interlaced = data[12] == 1;
            if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFFu || header.height > 0x7FFFFFFFu) {
                return "damaged: its header gives a size of " + std::to_string(header.width) + " x " +
                       std::to_string(header.height) + " pixels";
            }
            if (!ValidDepth(header.colourType, header.bitDepth)) {
                return "an unsupported kind of PNG: colour type " + std::to_string(header.colourType) + " at " +
                       std::to_string(header.bitDepth) + " bits per sample";
            }
            if (data[10] != 0 || data[11] != 0 || static_cast<unsigned char>(data[12]) > 1) {
                return "an unsupported kind of PNG: compression, filter or interlace method other than the standard";
            }
        } else if (type == "PLTE") {
            sawPalette = true;
        } else if (type == "IDAT") {
            sawData = true;
        } else if (type == "IEND") {
            break;
        } else if ((static_cast<unsigned char>(type[0]) & 0x20) == 0) {
            return "an unsupported kind of PNG: it needs a chunk " + name + ", which the tool does not read";
        }
    }
    if (header.colourType == 3 && !sawPalette) return "damaged: a palette image without its PLTE chunk";
    if (!sawData) return "damaged: it holds no IDAT chunk";
    const std::int64_t pixels = std::int64_t{header.width} * header.height;
    if (pixels > kLargestPicturePixels) {
        return "a picture of " + std::to_string(header.width) + " x " + std::to_string(header.height) + " = " +
               std::to_string(pixels) + " pixels is more than the " + std::to_string(kLargestPicturePixels) +
               " the tool makes";
    }
    return {};
}

}  // namespace

bool DecodePng(std::string_view bytes, RgbImage& image, std::string* error) {
    PngHeader header;
    const std::string refusal = CheckStructure(bytes, header);
    if (!refusal.empty()) {
        *error = refusal;
        return false;
    }
    if (!DecodeCheckedPng(bytes, header, image)) {
        *error = "damaged: its image data cannot be decoded";
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, RgbImage& image, std::string* error) {
    std::string bytes;
    return ReadFileBytes(path, kLargestFileBytes, bytes, error) && DecodePng(bytes, image, error);
}

}  // namespace qzrhost
