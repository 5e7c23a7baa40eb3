// PNG files of every kind, written byte by byte for the tests of the tool's reading (the codec under test
// writes only 8-bit RGB): samples given as 16-bit values, packed at the file's bit depth, row by row or
// in the seven passes of Adam7 interlacing, in stored (uncompressed) deflate blocks, so that no library
// beside the test is involved in making them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qzrhost_test {

struct PngKind {
    int colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth;    // 1, 2, 4, 8 or 16
    bool interlaced;
};

inline int SamplesPerPixel(int colourType) {
    switch (colourType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

inline std::uint32_t PngCrc(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        c ^= static_cast<unsigned char>(byte);
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
    std::string chunk;
    PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    chunk += body;
    PutBigEndian(chunk, PngCrc(body));
    return chunk;
}

// A zlib stream of stored blocks.
inline std::string StoredZlib(const std::string& data) {
    std::string out = "\x78\x01";
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + length == data.size();
        out.push_back(last ? 1 : 0);
        for (const std::uint32_t half :
             {static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(~length & 0xFFFF)}) {
            out.push_back(static_cast<char>(half & 0xFF));
            out.push_back(static_cast<char>(half >> 8 & 0xFF));
        }
        out.append(data, at, length);
        at += length;
    } while (at < data.size());
    std::uint32_t a = 1, b = 0;
    for (const char byte : data) {
        a = (a + static_cast<unsigned char>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, b << 16 | a);
    return out;
}

// `samples` holds SamplesPerPixel values a pixel, row by row, each below 1 << bitDepth; a palette image's
// `palette` its entries as 0xRRGGBB.
inline std::string WritePngBytes(const PngKind& kind, int width, int height, const std::vector<std::uint32_t>& samples,
                                 const std::vector<std::uint32_t>& palette = {}) {
    const int perPixel = SamplesPerPixel(kind.colourType);
    // Each pass as (first x, first y, x step, y step); one pass of the whole image when not interlaced.
    static constexpr std::array<std::array<int, 4>, 7> kAdam7 = {
        {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    std::vector<std::array<int, 4>> passes;
    if (kind.interlaced) {
        passes.assign(kAdam7.begin(), kAdam7.end());
    } else {
        passes.push_back({0, 0, 1, 1});
    }
    std::string raw;
    for (const auto& [x0, y0, dx, dy] : passes) {
        if (x0 >= width) continue;  // a pass with no columns has no rows either
        for (int y = y0; y < height; y += dy) {
            raw.push_back(0);  // filter: none
            std::uint32_t bits = 0;
            int held = 0;
            for (int x = x0; x < width; x += dx) {
                for (int s = 0; s < perPixel; ++s) {
                    const std::uint32_t value = samples[(static_cast<std::size_t>(y) * width + x) * perPixel + s];
                    bits = bits << kind.bitDepth | value;
                    held += kind.bitDepth;
                    while (held >= 8) {
                        held -= 8;
                        raw.push_back(static_cast<char>(bits >> held));
                    }
                }
            }
            if (held > 0) raw.push_back(static_cast<char>(bits << (8 - held)));
        }
    }
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += {static_cast<char>(kind.bitDepth), static_cast<char>(kind.colourType), 0, 0,
               static_cast<char>(kind.interlaced ? 1 : 0)};
    std::string png = "\x89PNG\r\n\x1A\n";
    png += PngChunk("IHDR", header);
    if (!palette.empty()) {
        std::string entries;
        for (const std::uint32_t colour : palette) {
            entries += {static_cast<char>(colour >> 16), static_cast<char>(colour >> 8), static_cast<char>(colour)};
        }
        png += PngChunk("PLTE", entries);
    }
    png += PngChunk("IDAT", StoredZlib(raw));
    png += PngChunk("IEND", "");
    return png;
}

}  // namespace qzrhost_test
