/*
 * Flattens the kernel tables into cases that a test can name, identify and run without knowing a
 * kernel's signature. AllKernelCases builds the list; in each case the rule picks the table and
 * DepthOf turns the bytes per pixel into its indices. The table is an argument of KernelIn and
 * Run, so one case can be run from the plain table and then from a level's, and the two outputs
 * compared.
 */
#include "tests/composer/kernel_cases.h"

namespace composertest {
namespace {

using composer::DepthOf;

// A size other than 4 reads as 24 bits, even the maskBytes of 0, so Name passes maskBytes only for
// the Mask rule.
std::string Bits(int bytesPerPixel) { return bytesPerPixel == 4 ? "32" : "24"; }

}  // namespace

std::string KernelCase::Name() const {
    switch (rule) {
        case Rule::Copy: return "copy " + Bits(imageBytes) + "/" + Bits(destBytes);
        case Rule::StreamingCopy: return "streaming copy " + Bits(imageBytes) + "/" + Bits(destBytes);
        case Rule::Mask: return "mask " + Bits(imageBytes) + "/" + Bits(maskBytes) + "/" + Bits(destBytes);
        case Rule::ForeColour: return "fore colour " + Bits(imageBytes) + "/" + Bits(destBytes);
        case Rule::MaskColour: return "mask colour " + Bits(imageBytes) + "/" + Bits(destBytes);
    }
    return "?";
}

const void* KernelCase::KernelIn(const composer::RowKernels& k) const {
    const auto i = DepthOf(imageBytes), d = DepthOf(destBytes);
    switch (rule) {
        case Rule::Copy: return reinterpret_cast<const void*>(k.copy[i][d]);
        case Rule::StreamingCopy: return reinterpret_cast<const void*>(k.streamingCopy[i][d]);
        // The mask index is worked out only in this branch, because the other rules carry a
        // maskBytes of 0, which is no pixel size.
        case Rule::Mask: return reinterpret_cast<const void*>(k.mask[i][DepthOf(maskBytes)][d]);
        case Rule::ForeColour: return reinterpret_cast<const void*>(k.foreColour[i][d]);
        case Rule::MaskColour: return reinterpret_cast<const void*>(k.maskColour[i][d]);
    }
    return nullptr;
}

void KernelCase::Run(const composer::RowKernels& k, const std::uint8_t* image, const std::uint8_t* mask,
                     std::uint8_t* destination, std::int32_t width, composer::ChannelWeights colour) const {
    const auto i = DepthOf(imageBytes), d = DepthOf(destBytes);
    switch (rule) {
        case Rule::Copy: k.copy[i][d](image, destination, width); break;
        case Rule::StreamingCopy: k.streamingCopy[i][d](image, destination, width); break;
        case Rule::Mask: k.mask[i][DepthOf(maskBytes)][d](image, mask, destination, width); break;
        case Rule::ForeColour: k.foreColour[i][d](image, destination, width, colour); break;
        case Rule::MaskColour: k.maskColour[i][d](image, destination, width, colour); break;
    }
}

std::vector<KernelCase> AllKernelCases() {
    std::vector<KernelCase> cases;
    for (int image : {3, 4}) {
        for (int dest : {3, 4}) {
            cases.push_back({Rule::Copy, image, 0, dest});
            cases.push_back({Rule::StreamingCopy, image, 0, dest});
            for (int mask : {3, 4}) cases.push_back({Rule::Mask, image, mask, dest});
            cases.push_back({Rule::ForeColour, image, 0, dest});
            cases.push_back({Rule::MaskColour, image, 0, dest});
        }
    }
    return cases;
}

std::vector<composer::SimdLevel> SimdLevelsHere() {
    std::vector<composer::SimdLevel> levels;
    for (composer::SimdLevel level : host::kCpuLevels) {
        // The comparison needs the levels declared in ascending order. On a processor at Plain the
        // list is empty, and a loop over it tests nothing.
        if (level != composer::SimdLevel::Plain && level <= host::ProcessorCpuLevel()) levels.push_back(level);
    }
    return levels;
}

}  // namespace composertest
