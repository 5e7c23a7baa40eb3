/*
 * Tests the arguments in order of precedence: refusal comes before any variant, then mask, mask
 * colour, fore colour and plain copy.
 */
#include "composer/variant.h"

namespace composer {

Variant ChooseVariant(const CombineChoice& c) {
    if (!c.destinationGiven || !c.imageGiven || c.width <= 0 || c.height <= 0) return Variant::Refused;
    if (c.maskGiven) return Variant::MaskCombine;
    if (c.maskColour >= 0) return Variant::MaskColour;
    if (c.foreColour >= 0) return Variant::ForeColour;
    return Variant::FastCopy;
}

}  // namespace composer
