// ComposerPlugin's copy and combines at every depth combination, side by side in one run with memcpy
// of a picture of the destination's depth, libyuv's copies (ARGBCopy, ARGBToRGB24, RGB24ToARGB; libyuv's
// ARGB is our 32-bit layout and its RGB24 our 24-bit one, both named by little-endian words) and blends,
// and pixman's OVER composite through a component-alpha mask. Sizes: 3840 x 2160 (far larger than the
// caches) and 256 x 256 (in cache: the per-call cost shows). After the runs a table gives, at each size,
// each operation's time as a ratio to memcpy's of the destination's bytes and to its peer's (above 1 is
// faster), with what the targets ask at 256 x 256.
//
// "walk" rows run the frame's rectangle walk and kernel table on plain memory; "plug-in" rows call the
// plug-in's registered functions on the simulated host's pictures (its call checks off), locks and all,
// and are judged on the plug-in's own share: the whole call less the host services' time, measured apart
// after the timed loop (bench::MeasureHostShare).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <libyuv.h>
#include <pixman.h>

#include "bench/bench_host.h"
#include "bench/median_reporter.h"
#include "composer/row_kernels.h"
#include "composer/walk.h"
#include "tests/support/declarations.h"

namespace {

struct Size {
    std::int32_t width;
    std::int32_t height;
    const char* name;
};
constexpr Size kSizes[] = {{3840, 2160, "3840x2160"}, {256, 256, "256x256"}};

// A picture in plain memory laid out as GDI lays out bitmaps: rows padded to whole 32-bit words, the
// pixels starting a page as a DIB section's do. Every picture of the program starts alike, so memcpy,
// the peers and the walk meet the same alignments on every run (the copies' rates depend on them).
struct Picture {
    static constexpr std::size_t kPage = 4096;
    Picture(std::int32_t w, std::int32_t h, int bytesPerPixelIn, std::uint32_t seed)
        : width(w),
          height(h),
          bytesPerPixel(bytesPerPixelIn),
          rowBytes((w * bytesPerPixelIn + 3) & ~3),
          bytes(static_cast<std::size_t>(rowBytes) * h),
          storage(bytes + kPage) {
        const auto start = reinterpret_cast<std::uintptr_t>(storage.data());
        bits = storage.data() + ((kPage - start % kPage) % kPage);
        std::uint32_t state = seed | 1;
        for (std::size_t i = 0; i < bytes; ++i) {
            state = state * 1664525u + 1013904223u;
            bits[i] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    composer::PixelRows Rows() { return {bits, rowBytes, bytesPerPixel}; }
    std::int32_t width, height, bytesPerPixel, rowBytes;
    std::size_t bytes;
    std::vector<std::uint8_t> storage;
    std::uint8_t* bits = nullptr;
};

enum class Operation { Copy, Mask, ForeColour, MaskColour };

const char* NameOf(Operation operation) {
    switch (operation) {
        case Operation::Copy: return "copy";
        case Operation::Mask: return "mask";
        case Operation::ForeColour: return "fore colour";
        case Operation::MaskColour: return "mask colour";
    }
    return "?";
}

// The depths of one operation: image (the source of a copy), mask (0 when there is none), destination.
struct Depths {
    int image;
    int mask;
    int destination;
};

std::string Bits(int bytes) { return bytes == 4 ? "32" : "24"; }
std::string NameOf(const Depths& d) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "/" + std::string.
    std::string name = Bits(d.image);
    for (int bytes : {d.mask, d.destination}) {
        if (bytes == 0) continue;
        name += '/';
        name += Bits(bytes);
    }
    return name;
}

constexpr composer::ChannelWeights kColour = {{0x40, 0x80, 0xC0}};

// --- The frame's walk on plain memory ------------------------------------------------------------------

void Walk(benchmark::State& state, Operation operation, Depths depths, Size size) {
    Picture image(size.width, size.height, depths.image, 1);
    Picture mask(size.width, size.height, depths.mask != 0 ? depths.mask : 4, 2);
    Picture destination(size.width, size.height, depths.destination, 3);
    const composer::Placement placement{0, 0, 0, 0, size.width, size.height};
    // As the frame chooses them for the rectangle.
    const composer::RowKernels& kernels = composer::KernelsForRectangle(
        host::UsableCpuLevel(), std::int64_t{size.width} * size.height * depths.destination);
    const auto from = composer::DepthOf(depths.image), to = composer::DepthOf(depths.destination);
    const composer::PixelRows imageRows = image.Rows(), maskRows = mask.Rows(), destinationRows = destination.Rows();
    for (auto _ : state) {
        switch (operation) {
            case Operation::Copy: {
                // As the frame chooses: streaming stores into a large destination.
                const bool streaming =
                    std::int64_t{size.width} * size.height * depths.destination >= composer::kStreamingCopyBytes;
                composer::CopyRow* copy = streaming ? kernels.streamingCopy[from][to] : kernels.copy[from][to];
                composer::WalkRectangle(destinationRows, imageRows, nullptr, placement,
                                        [&](const std::uint8_t* in, const std::uint8_t*, std::uint8_t* out,
                                            std::int32_t n) { copy(in, out, n); });
                break;
            }
            case Operation::Mask:
                composer::WalkRectangle(
                    destinationRows, imageRows, &maskRows, placement,
                    [&](const std::uint8_t* in, const std::uint8_t* m, std::uint8_t* out, std::int32_t n) {
                        kernels.mask[from][composer::DepthOf(depths.mask)][to](in, m, out, n);
                    });
                break;
            case Operation::ForeColour:
            case Operation::MaskColour: {
                composer::ColourRow* kernel =
                    operation == Operation::ForeColour ? kernels.foreColour[from][to] : kernels.maskColour[from][to];
                composer::WalkRectangle(destinationRows, imageRows, nullptr, placement,
                                        [&](const std::uint8_t* in, const std::uint8_t*, std::uint8_t* out,
                                            std::int32_t n) { kernel(in, out, n, kColour); });
                break;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// --- The plug-in on the simulated host's pictures ----------------------------------------------------

using declarations::composer::kCombine12;
using declarations::composer::kCopy;
using CombineFunction = std::int32_t(void*, void*, void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
using CopyFunction = std::int32_t(void*, void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t);

void* HostPicture(std::int32_t width, std::int32_t height, int bytes, std::uint32_t seed) {
    testhost::PictureSpec spec;
    spec.width = width;
    spec.height = height;
    spec.depth = bytes * 8;
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width) * height);
    std::uint32_t state = seed | 1;
    for (std::uint32_t& colour : colours) {
        state = state * 1664525u + 1013904223u;
        colour = state >> 8;
    }
    return bench::Host().NewPicture(spec, colours);
}

void Plugin(benchmark::State& state, Operation operation, Depths depths, Size size) {
    auto* combine = bench::FindMethod<CombineFunction>("ComposerPlugin", kCombine12, state);
    auto* copy = bench::FindMethod<CopyFunction>("ComposerPlugin", kCopy, state);
    if (combine == nullptr || copy == nullptr) return;
    void* image = HostPicture(size.width, size.height, depths.image, 1);
    void* mask = depths.mask != 0 ? HostPicture(size.width, size.height, depths.mask, 2) : nullptr;
    void* destination = HostPicture(size.width, size.height, depths.destination, 3);
    const std::int32_t w = size.width, h = size.height;
    const auto colour = static_cast<std::int32_t>(kColour.c[0] | kColour.c[1] << 8 | kColour.c[2] << 16);
    const auto call = [&] {
        switch (operation) {
            case Operation::Copy: return copy(destination, image, 0, 0, 0, 0, w, h);
            case Operation::Mask: return combine(destination, image, mask, 0, 0, 0, 0, w, h, 1, -1, -1);
            case Operation::ForeColour: return combine(destination, image, nullptr, 0, 0, 0, 0, w, h, 1, colour, -1);
            case Operation::MaskColour: return combine(destination, image, nullptr, 0, 0, 0, 0, w, h, 1, -1, colour);
        }
        return 0;
    };
    bool refused = false;
    for (auto _ : state) {
        if (call() != 1) {
            state.SkipWithError("the plug-in refused the call");
            refused = true;
            break;
        }
        benchmark::ClobberMemory();
    }
    if (!refused) bench::MeasureHostShare(state, call);
    for (void* picture : {image, mask, destination}) {
        if (picture != nullptr) bench::Host().Release(picture);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// --- Peers ---------------------------------------------------------------------------------------------

// memcpy of a whole picture of `bytes` bytes per pixel: the yardstick of an operation into that depth.
void Memcpy(benchmark::State& state, int bytes, Size size) {
    Picture source(size.width, size.height, bytes, 1), destination(size.width, size.height, bytes, 2);
    for (auto _ : state) {
        std::memcpy(destination.bits, source.bits, source.bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// libyuv's copy between the given depths: ARGBCopy, ARGBToRGB24, RGB24ToARGB, and for 24 to 24 its
// plane copy of the rows' bytes.
void Libyuv(benchmark::State& state, Depths depths, Size size) {
    Picture source(size.width, size.height, depths.image, 1),
        destination(size.width, size.height, depths.destination, 2);
    const std::uint8_t* in = source.bits;
    std::uint8_t* out = destination.bits;
    for (auto _ : state) {
        if (depths.image == 4 && depths.destination == 4) {
            libyuv::ARGBCopy(in, source.rowBytes, out, destination.rowBytes, size.width, size.height);
        } else if (depths.image == 4) {
            libyuv::ARGBToRGB24(in, source.rowBytes, out, destination.rowBytes, size.width, size.height);
        } else if (depths.destination == 4) {
            libyuv::RGB24ToARGB(in, source.rowBytes, out, destination.rowBytes, size.width, size.height);
        } else {
            libyuv::CopyPlane(in, source.rowBytes, out, destination.rowBytes, size.width * 3, size.height);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// The nearest peers of the combines at one depth, each on the rows' bytes as it defines them: libyuv's
// BlendPlane blends every byte of the rows (width * 3 or width * 4 bytes) through the mask's byte, as the
// mask combine of three pictures of one depth does, and its ARGBInterpolate blends two 32-bit pictures with one constant weight, as the
// 32-bit mask-colour combine does with a grey colour. Neither divides by 255 exactly (both shift by 8):
// they are yardsticks of speed, not of results.
void LibyuvBlendPlane(benchmark::State& state, int bytes, Size size) {
    Picture image(size.width, size.height, bytes, 1), mask(size.width, size.height, bytes, 2),
        destination(size.width, size.height, bytes, 3);
    for (auto _ : state) {
        libyuv::BlendPlane(destination.bits, destination.rowBytes, image.bits, image.rowBytes, mask.bits, mask.rowBytes,
                           destination.bits, destination.rowBytes, size.width * bytes, size.height);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void LibyuvInterpolate(benchmark::State& state, Size size) {
    Picture image(size.width, size.height, 4, 1), destination(size.width, size.height, 4, 3);
    for (auto _ : state) {
        libyuv::ARGBInterpolate(destination.bits, destination.rowBytes, image.bits, image.rowBytes, destination.bits,
                                destination.rowBytes, size.width, size.height, 0x40);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// pixman's SRC composite of 24-bit pictures: the 24-bit copy's rows.
void PixmanSource24(benchmark::State& state, Size size) {
    Picture source(size.width, size.height, 3, 1), destination(size.width, size.height, 3, 2);
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_r8g8b8, size.width, size.height,
                                                    reinterpret_cast<std::uint32_t*>(source.bits), source.rowBytes);
    pixman_image_t* to =
        pixman_image_create_bits(PIXMAN_r8g8b8, size.width, size.height,
                                 reinterpret_cast<std::uint32_t*>(destination.bits), destination.rowBytes);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, size.width, size.height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(to);
    pixman_image_unref(from);
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const char* LibyuvName(const Depths& d) {
    if (d.image == 4) return d.destination == 4 ? "libyuv ARGBCopy" : "libyuv ARGBToRGB24";
    return d.destination == 4 ? "libyuv RGB24ToARGB" : "libyuv CopyPlane";
}

// pixman's OVER composite with a component-alpha mask, all three pictures of one depth: a8r8g8b8 (our
// 32-bit layout) or r8g8b8 (our 24-bit one).
void Pixman(benchmark::State& state, int bytes, Size size) {
    Picture image(size.width, size.height, bytes, 1), mask(size.width, size.height, bytes, 2),
        destination(size.width, size.height, bytes, 3);
    const pixman_format_code_t format = bytes == 4 ? PIXMAN_a8r8g8b8 : PIXMAN_r8g8b8;
    const auto make = [&](Picture& p) {
        return pixman_image_create_bits(format, p.width, p.height, reinterpret_cast<std::uint32_t*>(p.bits),
                                        p.rowBytes);
    };
    pixman_image_t* imageBits = make(image);
    pixman_image_t* maskBits = make(mask);
    pixman_image_t* destinationBits = make(destination);
    pixman_image_set_component_alpha(maskBits, 1);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, imageBits, maskBits, destinationBits, 0, 0, 0, 0, 0, 0, size.width,
                                 size.height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(destinationBits);
    pixman_image_unref(maskBits);
    pixman_image_unref(imageBits);
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// --- Registration and the table of ratios --------------------------------------------------------------

// One line of the table: an operation at one depth combination, its rows' names and the peer's.
struct Line {
    std::string label;         // e.g. "mask 24/32/32"
    int destinationBytes;      // memcpy of a picture of this depth is the line's yardstick
    std::string peer;          // the peer's benchmark label, e.g. "libyuv ARGBCopy 32/32"
    std::string memcpyTarget;  // what the targets ask at 256 x 256, for the reader
    std::string peerTarget;
};

std::string Name(const std::string& label, const Size& size) { return label + " @" + size.name; }
std::string MemcpyName(int bytes) { return "memcpy " + Bits(bytes) + "-bit picture"; }

std::vector<Line> RegisterAll() {
    std::vector<Line> lines;
    for (const Size& size : kSizes) {
        for (int bytes : {4, 3}) {
            benchmark::RegisterBenchmark(Name(MemcpyName(bytes), size).c_str(), Memcpy, bytes, size);
            const std::string all = Bits(bytes) + "/" + Bits(bytes) + "/" + Bits(bytes);
            benchmark::RegisterBenchmark(Name("libyuv BlendPlane " + all, size).c_str(), LibyuvBlendPlane, bytes, size);
        }
        benchmark::RegisterBenchmark(Name("libyuv ARGBInterpolate 32/32", size).c_str(), LibyuvInterpolate, size);
        benchmark::RegisterBenchmark(Name("pixman SRC 24/24", size).c_str(), PixmanSource24, size);
        for (int bytes : {4, 3}) {
            benchmark::RegisterBenchmark(Name("pixman OVER ca " + Bits(bytes), size).c_str(), Pixman, bytes, size);
        }
    }
    const std::vector<std::pair<Operation, Depths>> operations = [] {
        std::vector<std::pair<Operation, Depths>> all;
        for (int image : {4, 3}) {
            for (int destination : {4, 3}) all.push_back({Operation::Copy, {image, 0, destination}});
        }
        for (int image : {4, 3}) {
            for (int mask : {4, 3}) {
                for (int destination : {4, 3}) all.push_back({Operation::Mask, {image, mask, destination}});
            }
        }
        for (Operation colour : {Operation::ForeColour, Operation::MaskColour}) {
            for (int image : {4, 3}) {
                for (int destination : {4, 3}) all.push_back({colour, {image, 0, destination}});
            }
        }
        return all;
    }();
    for (const auto& [operation, depths] : operations) {
        const std::string label = std::string(NameOf(operation)) + " " + NameOf(depths);
        const bool oneDepth = depths.image == depths.destination && (depths.mask == 0 || depths.mask == depths.image);
        Line line{label, depths.destination, "", "", ">= 1"};
        if (operation == Operation::Copy) {
            line.peer = std::string(LibyuvName(depths)) + " " + NameOf(depths);
            line.memcpyTarget = depths.image == 3 && depths.destination == 4 ? ">= 0.8" : ">= 0.9";
            // The 24-bit copy's nearest peer is a composite that copies, as ours does, row by row.
            if (depths.image == 3 && depths.destination == 3) line.peer = "pixman SRC 24/24";
        } else if (operation == Operation::Mask && oneDepth) {
            line.peer = "libyuv BlendPlane " + NameOf(depths);
        } else if (operation == Operation::MaskColour && depths.image == 4 && depths.destination == 4) {
            line.peer = "libyuv ARGBInterpolate 32/32";
        } else {
            const bool all32 = depths.image == 4 && depths.destination == 4 && (depths.mask == 4 || depths.mask == 0);
            line.peer = std::string("pixman OVER ca ") + (all32 ? "32" : "24");
        }
        for (const Size& size : kSizes) {
            benchmark::RegisterBenchmark(Name("walk " + label, size).c_str(), Walk, operation, depths, size);
            benchmark::RegisterBenchmark(Name("plug-in " + label, size).c_str(), Plugin, operation, depths, size);
            if (operation == Operation::Copy) {
                const std::string libyuvPeer = std::string(LibyuvName(depths)) + " " + NameOf(depths);
                benchmark::RegisterBenchmark(Name(libyuvPeer, size).c_str(), Libyuv, depths, size);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

void PrintRatios(const std::vector<Line>& lines, const bench::MedianReporter& reporter) {
    // Seconds per call; for the plug-in, its own share (the host services' time taken off).
    const auto seconds = [&](const std::string& name) {
        const bench::MedianReporter::Measure* measure = reporter.Find(name);
        if (measure == nullptr) return 0.0;
        return measure->seconds - std::min(measure->hostSeconds, measure->seconds);
    };
    // How many times faster than `reference` (above 1 is faster), 0 when either did not run.
    const auto ratio = [](double own, double reference) { return own > 0 && reference > 0 ? reference / own : 0.0; };
    const Size& big = kSizes[0];
    const Size& small = kSizes[1];
    std::printf(
        "\nTime of memcpy of the destination's bytes, and of the peer, over the operation's own time (higher"
        " is faster; the plug-in's own share, without the host's services)\n");
    std::printf("%-20s %-8s %9s %9s | %9s %7s %9s %7s\n", "", "", big.name, "", small.name, "", "", "");
    std::printf("%-20s %-8s %9s %9s | %9s %7s %9s %7s   %s\n", "operation", "route", "/ memcpy", "/ peer", "/ memcpy",
                "target", "/ peer", "target", "peer");
    for (const Line& line : lines) {
        for (const char* route : {"walk", "plug-in"}) {
            const std::string row = std::string(route) + " " + line.label;
            const double own = seconds(Name(row, big)), ownSmall = seconds(Name(row, small));
            if (own == 0 && ownSmall == 0) continue;
            const std::string yardstick = MemcpyName(line.destinationBytes);
            std::printf("%-20s %-8s %9.2f %9.2f | %9.2f %7s %9.2f %7s   %s\n", line.label.c_str(), route,
                        ratio(own, seconds(Name(yardstick, big))), ratio(own, seconds(Name(line.peer, big))),
                        ratio(ownSmall, seconds(Name(yardstick, small))), line.memcpyTarget.c_str(),
                        ratio(ownSmall, seconds(Name(line.peer, small))), line.peerTarget.c_str(), line.peer.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Line> lines = RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(lines, reporter);
    benchmark::Shutdown();
    return 0;
}
