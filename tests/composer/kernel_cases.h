// Every entry of ComposerPlugin's kernel tables as one test case with a common calling form, so that a
// test can run the same case from the plain table and from each SIMD level's table.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "composer/row_kernels.h"

namespace composertest {

// StreamingCopy: the copies that the frame uses for very large rectangles.
enum class Rule { Copy, StreamingCopy, Mask, ForeColour, MaskColour };

struct KernelCase {
    Rule rule;
    int imageBytes;  // bytes per pixel of the image (the source of a copy)
    int maskBytes;   // of the mask; 0 for the rules without one
    int destBytes;

    std::string Name() const;  // e.g. "mask 24/32/32": the rule, then image, mask and destination bits
    bool Copies() const { return rule == Rule::Copy || rule == Rule::StreamingCopy; }
    // The case's kernel in `kernels`, to tell a level's own kernels from those it shares.
    const void* KernelIn(const composer::RowKernels& kernels) const;
    // Runs the case's kernel of `kernels` on one row; `mask` is ignored by the rules without one and
    // `colour` by those without weights.
    void Run(const composer::RowKernels& kernels, const std::uint8_t* image, const std::uint8_t* mask,
             std::uint8_t* destination, std::int32_t width, composer::ChannelWeights colour = {}) const;

    friend void PrintTo(const KernelCase& c, std::ostream* os) { *os << c.Name(); }
};

// The 4 copies, 4 streaming copies, 8 mask combines, 4 fore-colour and 4 mask-colour combines.
std::vector<KernelCase> AllKernelCases();

// The SIMD levels that this processor runs, above Plain.
std::vector<composer::SimdLevel> SimdLevelsHere();

}  // namespace composertest
