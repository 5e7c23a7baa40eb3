// The plain row kernels: the pixel rules exactly as written, one pixel at a time.
#include <cstring>

#include "composer/row_kernel_list.h"

namespace composer::plain {
namespace {

// Writes the three colour bytes and, in a 32-bit pixel, the fourth byte 0.
template <int DestBytes>
void StorePixel(std::uint8_t* destination, unsigned blue, unsigned green, unsigned red) {
    destination[0] = static_cast<std::uint8_t>(blue);
    destination[1] = static_cast<std::uint8_t>(green);
    destination[2] = static_cast<std::uint8_t>(red);
    // Skipped for 3-byte pixels, where this byte is already the next pixel's blue, or lies past
    // the end of the row.
    if constexpr (DestBytes == 4) destination[3] = 0;
}

// (weight * kept + (255 - weight) * taken) / 255, the remainder discarded.
unsigned Blend(unsigned weight, unsigned kept, unsigned taken) {
    // Weight 255 keeps the old value and weight 0 takes the new one. With byte inputs the sum is
    // at most 255 * 255 = 65025, so the quotient fits a byte. For example, weight 100, kept 50,
    // taken 200: (5000 + 31000) / 255 = 141.
    return (weight * kept + (255 - weight) * taken) / 255;
}

}  // namespace

// A source's fourth byte is never read, and a width of zero or less copies nothing. Each pixel is
// stored before the next is read, so widening from 3 to 4 bytes in place would fail: pixel 0's
// fourth byte lands on pixel 1's blue.
template <int SourceBytes, int DestBytes>
void CopyRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, source += SourceBytes, destination += DestBytes) {
        StorePixel<DestBytes>(destination, source[0], source[1], source[2]);
    }
}

// Each channel has its own weight, the mask byte at the same position; a fourth mask byte has no
// effect.
template <int ImageBytes, int MaskBytes, int DestBytes>
void MaskRow(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x, image += ImageBytes, mask += MaskBytes, destination += DestBytes) {
        const unsigned blue = Blend(mask[0], destination[0], image[0]);
        const unsigned green = Blend(mask[1], destination[1], image[1]);
        const unsigned red = Blend(mask[2], destination[2], image[2]);
        StorePixel<DestBytes>(destination, blue, green, red);
    }
}

template <int ImageBytes, int DestBytes>
void ForeColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    for (std::int32_t x = 0; x < width; ++x, image += ImageBytes, destination += DestBytes) {
        // The sum is at most 765, so grey stays within 0 to 255 and 255 - grey in Blend cannot
        // wrap. Bytes 10, 20 and 31 give 61 / 3 = 20. A white image pixel leaves the destination's
        // colour as it was, a black one replaces it with the given colour.
        const unsigned grey = (unsigned{image[0]} + image[1] + image[2]) / 3;
        const unsigned blue = Blend(grey, destination[0], colour.c[0]);
        const unsigned green = Blend(grey, destination[1], colour.c[1]);
        const unsigned red = Blend(grey, destination[2], colour.c[2]);
        StorePixel<DestBytes>(destination, blue, green, red);
    }
}

// Gives what MaskRow would with a mask whose every pixel is this colour.
template <int ImageBytes, int DestBytes>
void MaskColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    for (std::int32_t x = 0; x < width; ++x, image += ImageBytes, destination += DestBytes) {
        const unsigned blue = Blend(colour.c[0], destination[0], image[0]);
        const unsigned green = Blend(colour.c[1], destination[1], image[1]);
        const unsigned red = Blend(colour.c[2], destination[2], image[2]);
        StorePixel<DestBytes>(destination, blue, green, red);
    }
}

// Channels blend independently, so a run may begin or end inside a pixel.
void MaskBytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        destination[i] = static_cast<std::uint8_t>(Blend(mask[i], destination[i], image[i]));
}

void CopyRow24To24Bytes(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    // The test also stops a negative width from becoming a huge size_t; memmove allows the rows to
    // overlap.
    if (width > 0) std::memmove(destination, source, static_cast<std::size_t>(width) * 3);
}

#define COMPOSER_PAIR(macro) macro(3, 3) macro(3, 4) macro(4, 3) macro(4, 4)
#define COMPOSER_PAIR_KERNELS(a, b)                                                                        \
    template void CopyRow<a, b>(const std::uint8_t*, std::uint8_t*, std::int32_t);                         \
    template void ForeColourRow<a, b>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);   \
    template void MaskColourRow<a, b>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);   \
    template void MaskRow<a, 3, b>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t); \
    template void MaskRow<a, 4, b>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
// The template bodies are in this source file, so other files can link only to the combinations
// instantiated here. Mask size varies separately from the pair, giving eight MaskRow forms.
COMPOSER_PAIR(COMPOSER_PAIR_KERNELS)
#undef COMPOSER_PAIR_KERNELS
#undef COMPOSER_PAIR

}  // namespace composer::plain
