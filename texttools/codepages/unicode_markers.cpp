/*
 * Recognises the byte-order marker that opens a text and gives the marker back for a kind number.
 * Both lookups draw on the same constant records, so a detected kind leads back to the marker that
 * matched.
 */
#include "texttools/codepages/unicode_markers.h"

#include <array>
#include <cstring>

#include "host/abi.h"

namespace texttools {
namespace {

constexpr unsigned char kUtf8Bytes[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char kUtf16BigBytes[] = {0xFE, 0xFF};
constexpr unsigned char kUtf16LittleBytes[] = {0xFF, 0xFE};
constexpr unsigned char kUtf32BigBytes[] = {0x00, 0x00, 0xFE, 0xFF};
// Its first two bytes equal the UTF-16 little-endian marker, which is why the two depend on test
// order.
constexpr unsigned char kUtf32LittleBytes[] = {0xFF, 0xFE, 0x00, 0x00};

constexpr UnicodeMarker kUtf8 = {kUtf8Bytes, sizeof kUtf8Bytes, hostabi::TextEncodingUTF8};
// The UTF-16 markers reach the host as two bytes tagged UTF-16, which it gives back converted to UTF-8.
constexpr UnicodeMarker kUtf16Big = {kUtf16BigBytes, sizeof kUtf16BigBytes, hostabi::TextEncodingUTF16};
constexpr UnicodeMarker kUtf16Little = {kUtf16LittleBytes, sizeof kUtf16LittleBytes, hostabi::TextEncodingUTF16};
constexpr UnicodeMarker kUtf32Big = {kUtf32BigBytes, sizeof kUtf32BigBytes, hostabi::TextEncodingUTF32};
constexpr UnicodeMarker kUtf32Little = {kUtf32LittleBytes, sizeof kUtf32LittleBytes, hostabi::TextEncodingUTF32};

// By kind, 0 to 7.
constexpr std::array<const UnicodeMarker*, 8> kMarkerOfKind = {
    nullptr, &kUtf8, &kUtf16Little, &kUtf16Big, &kUtf16Little, &kUtf32Little, &kUtf32Big, &kUtf32Little,
};

// Detection order: longest markers first, as a kind for each.
struct Detection {
    const UnicodeMarker* marker;
    // Must be an index at which kMarkerOfKind holds this same marker.
    std::int32_t kind;
};
constexpr Detection kDetectionOrder[] = {
    {&kUtf32Big, 6}, {&kUtf32Little, 7}, {&kUtf8, 1}, {&kUtf16Big, 3}, {&kUtf16Little, 4}};

}  // namespace

std::int32_t DetectUnicodeMarker(ByteText text) {
    for (const Detection& detection : kDetectionOrder) {
        const UnicodeMarker& marker = *detection.marker;
        // The size test comes first so that memcmp never reads past a short text: FF FE alone
        // skips the longer markers and gives 4.
        if (text.size >= marker.size && std::memcmp(text.data, marker.bytes, marker.size) == 0) return detection.kind;
    }
    return 0;
}

// The result points to a constant with static storage, so callers never free it.
const UnicodeMarker* MarkerOfKind(std::int32_t kind) {
    return kind >= 0 && kind < static_cast<std::int32_t>(kMarkerOfKind.size()) ? kMarkerOfKind[kind] : nullptr;
}

}  // namespace texttools
