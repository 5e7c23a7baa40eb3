// PixelMemoryPlugin's conversions side by side with memcpy of the same picture and with libyuv's nearest
// converter, at a size that fits in the caches (256 × 256) and one that does not (3840 × 2160). Each
// conversion runs with the kernels of every instruction set this processor has; the ratios at the end
// compare the set the plug-in picks with the peers, in pixels per second.
//
// libyuv names its layouts by little-endian words: its RAW is our RGB, RGB24 our BGR, BGRA our ARGB, RGBA
// our ABGR, ABGR our RGBA and ARGB our BGRA (and the picture's own pixels). Its unpackers write 255 in the
// fourth byte where ours write 0, and it has no form that keeps the block's fourth byte.
#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "pixelmemory/grey_palette.h"
#include "pixelmemory/image_passes.h"
#include "pixelmemory/kernels.h"

namespace {

using pixelmemory::InstructionSet;
using pixelmemory::Layout;

struct Size {
    std::int32_t width, height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
    std::size_t pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};
const Size kSizes[] = {{3840, 2160}, {256, 256}};
constexpr Size kLargest = {3840, 2160};
constexpr std::size_t kBlockAlignment = 16;  // what the heap gives a host's memory block

// A buffer of `size` bytes whose first byte is `alignment`-aligned.
class AlignedBytes {
  public:
    AlignedBytes(std::size_t size, std::size_t alignment)
        : storage_(size + alignment),
          bytes_(storage_.data() +
                 (alignment - reinterpret_cast<std::uintptr_t>(storage_.data()) % alignment) % alignment),
          size_(size) {}
    std::uint8_t* data() { return bytes_; }
    std::size_t size() const { return size_; }

  private:
    std::vector<std::uint8_t> storage_;
    std::uint8_t* bytes_;
    std::size_t size_;
};

// The buffers every benchmark shares, filled once (so no page is first touched while timed): a picture
// on a page of its own, as GDI's bitmaps are, a block as large as the picture, and a second picture for
// the copies.
struct Buffers {
    AlignedBytes picture, block, copy;
    Buffers()
        : picture(4 * kLargest.pixels(), 4096),
          block(4 * kLargest.pixels(), kBlockAlignment),
          copy(4 * kLargest.pixels(), 4096) {
        std::uint32_t state = 0x9E3779B9u;
        for (AlignedBytes* bytes : {&picture, &block, &copy}) {
            for (std::size_t i = 0; i < bytes->size(); ++i) {
                state = state * 1664525u + 1013904223u;
                bytes->data()[i] = static_cast<std::uint8_t>(state >> 24);
            }
        }
    }
};
Buffers& Shared() {
    static Buffers buffers;
    return buffers;
}

pixelmemory::PictureRows PictureOf(AlignedBytes& bytes, const Size& size) {
    return {bytes.data(), 4 * static_cast<std::ptrdiff_t>(size.width), size.width, size.height};
}

// One timed loop over `work`, counted in pixels of `size`.
void Measure(benchmark::State& state, const Size& size, const std::function<void()>& work) {
    for (auto _ : state) {
        work();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size.pixels()));
}

using YuvConvert = int(const std::uint8_t* source, int sourceStride, std::uint8_t* destination, int destinationStride,
                       int width, int height);

struct Peer {
    const char* name;
    YuvConvert* convert;
};

// libyuv's converters of each layout, into the picture's layout and out of it; a layout that libyuv has
// no converter for (or one that no block is read in) has a null one, and runs without a peer.
struct LayoutPeers {
    Layout layout;
    Peer unpack, pack;
};
const LayoutPeers kLayoutPeers[] = {
    {Layout::RGB, {"RAWToARGB", libyuv::RAWToARGB}, {"ARGBToRAW", libyuv::ARGBToRAW}},
    {Layout::BGR, {"RGB24ToARGB", libyuv::RGB24ToARGB}, {"ARGBToRGB24", libyuv::ARGBToRGB24}},
    {Layout::ARGB, {"BGRAToARGB", libyuv::BGRAToARGB}, {"ARGBToBGRA", libyuv::ARGBToBGRA}},
    {Layout::ABGR, {"RGBAToARGB", libyuv::RGBAToARGB}, {"ARGBToRGBA", libyuv::ARGBToRGBA}},
    {Layout::RGBA, {"ABGRToARGB", libyuv::ABGRToARGB}, {"ARGBToABGR", libyuv::ARGBToABGR}},
    {Layout::BGRA, {"ARGBCopy", libyuv::ARGBCopy}, {"ARGBCopy", libyuv::ARGBCopy}},
    // The kept byte has no form of its own in libyuv: the nearest is its converter of the same bytes.
    {Layout::XRGB, {}, {"ARGBToBGRA", libyuv::ARGBToBGRA}},
    {Layout::XBGR, {}, {"ARGBToRGBA", libyuv::ARGBToRGBA}},
    {Layout::RGBX, {}, {"ARGBToABGR", libyuv::ARGBToABGR}},
    {Layout::BGRX, {}, {"ARGBCopy", libyuv::ARGBCopy}},
};

LayoutPeers PeersOf(Layout layout) {
    for (const LayoutPeers& peers : kLayoutPeers) {
        if (peers.layout == layout) return peers;
    }
    return {layout, {}, {}};
}

// What a conversion is compared with: the nearest libyuv call, or none.
struct Conversion {
    std::string name;
    unsigned passBytesPerPixel;  // what the plug-in reads and writes per pixel, which decides whether it streams
    std::function<void(const pixelmemory::Kernels&, const Size&)> ours;
    std::string peerName;  // empty: no peer
    std::function<void(const Size&)> peer;
};

std::vector<Conversion> Conversions() {
    std::vector<Conversion> conversions;
    // A peer's call on the shared buffers, from a source of `sourceBytes` per pixel into a destination of
    // `destinationBytes`; none without a peer.
    const auto peerCall = [](Peer peer, bool intoPicture, int sourceBytes, int destinationBytes) {
        std::function<void(const Size&)> call;
        if (peer.convert == nullptr) return call;
        call = [=](const Size& size) {
            std::uint8_t* picture = Shared().picture.data();
            std::uint8_t* block = Shared().block.data();
            peer.convert(intoPicture ? block : picture, sourceBytes * size.width, intoPicture ? picture : block,
                         destinationBytes * size.width, size.width, size.height);
        };
        return call;
    };
    for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
        const auto layout = static_cast<Layout>(l);
        if (!pixelmemory::LayoutOf(layout).readableFromBlock) continue;
        const Peer peer = PeersOf(layout).unpack;
        const int n = pixelmemory::LayoutOf(layout).bytesPerPixel;
        conversions.push_back({
            std::string("Unpack") + pixelmemory::LayoutOf(layout).name,
            static_cast<unsigned>(n) + 4,
            [layout](const pixelmemory::Kernels& kernels, const Size& size) {
                pixelmemory::UnpackImage(kernels, layout, Shared().block.data(), PictureOf(Shared().picture, size));
            },
            peer.convert != nullptr ? peer.name : "",
            peerCall(peer, /*intoPicture=*/true, n, 4),
        });
    }
    for (std::size_t l = 0; l < pixelmemory::kLayoutCount; ++l) {
        const auto layout = static_cast<Layout>(l);
        const Peer peer = PeersOf(layout).pack;
        const int n = pixelmemory::LayoutOf(layout).bytesPerPixel;
        conversions.push_back({
            std::string("Pack") + pixelmemory::LayoutOf(layout).name,
            4 + static_cast<unsigned>(n),
            [layout](const pixelmemory::Kernels& kernels, const Size& size) {
                pixelmemory::PackImage(kernels, layout, PictureOf(Shared().picture, size), Shared().block.data(), 0x80);
            },
            peer.convert != nullptr ? peer.name : "",
            peerCall(peer, /*intoPicture=*/false, 4, n),
        });
    }

    const char* const channelNames[] = {"B", "G", "R"};
    for (int channel = 0; channel < 3; ++channel) {
        conversions.push_back({
            std::string("Channel") + channelNames[channel],
            5,
            [channel](const pixelmemory::Kernels& kernels, const Size& size) {
                pixelmemory::ChannelImage(kernels, channel, PictureOf(Shared().picture, size), Shared().block.data(),
                                          1);
            },
            "ARGBExtractAlpha",
            [](const Size& size) {
                libyuv::ARGBExtractAlpha(Shared().picture.data(), 4 * size.width, Shared().block.data(), size.width,
                                         size.width, size.height);
            },
        });
    }
    // Into every fourth byte: a channel written into a block of 4-byte pixels. No peer does that.
    conversions.push_back({
        "ChannelR_Stride4",
        5,
        [](const pixelmemory::Kernels& kernels, const Size& size) {
            pixelmemory::ChannelImage(kernels, 2, PictureOf(Shared().picture, size), Shared().block.data(), 4);
        },
        "",
        nullptr,
    });

    conversions.push_back({
        "Grey",
        5,
        [](const pixelmemory::Kernels& kernels, const Size& size) {
            pixelmemory::GreyImage(kernels, Shared().block.data(), 1, nullptr, PictureOf(Shared().picture, size));
        },
        "J400ToARGB",
        [](const Size& size) {
            libyuv::J400ToARGB(Shared().block.data(), size.width, Shared().picture.data(), 4 * size.width, size.width,
                               size.height);
        },
    });
    conversions.push_back({
        "Grey_Stride4",
        5,
        [](const pixelmemory::Kernels& kernels, const Size& size) {
            pixelmemory::GreyImage(kernels, Shared().block.data(), 4, nullptr, PictureOf(Shared().picture, size));
        },
        "",
        nullptr,
    });
    // The palettes are made inside the timed loop, as each call makes its own.
    const auto greyThroughTablePeer = [](const Size& size) {
        static const std::vector<std::uint8_t> table = [] {
            std::vector<std::uint8_t> entries(256 * 4);
            for (int g = 0; g < 256; ++g) {
                for (int c = 0; c < 4; ++c) entries[4 * g + c] = static_cast<std::uint8_t>((g * (c + 3)) & 0xFF);
            }
            return entries;
        }();
        libyuv::J400ToARGB(Shared().block.data(), size.width, Shared().picture.data(), 4 * size.width, size.width,
                           size.height);
        libyuv::ARGBColorTable(Shared().picture.data(), 4 * size.width, table.data(), 0, 0, size.width, size.height);
    };
    conversions.push_back({
        "GreyTables",
        5,
        [](const pixelmemory::Kernels& kernels, const Size& size) {
            static std::uint8_t red[256], green[256], blue[256];
            for (int g = 0; g < 256; ++g) {
                red[g] = static_cast<std::uint8_t>(g * 3);
                green[g] = static_cast<std::uint8_t>(g * 4);
                blue[g] = static_cast<std::uint8_t>(g * 5);
            }
            const pixelmemory::GreyPalette palette = pixelmemory::TablePalette(red, green, blue);
            pixelmemory::GreyImage(kernels, Shared().block.data(), 1, &palette, PictureOf(Shared().picture, size));
        },
        "J400ToARGB+ARGBColorTable",
        greyThroughTablePeer,
    });
    conversions.push_back({
        "GreyScaled",
        5,
        [](const pixelmemory::Kernels& kernels, const Size& size) {
            const pixelmemory::GreyPalette palette = pixelmemory::ScaledPalette(300, 200, 100);
            pixelmemory::GreyImage(kernels, Shared().block.data(), 1, &palette, PictureOf(Shared().picture, size));
        },
        "J400ToARGB+ARGBColorTable",
        greyThroughTablePeer,
    });
    return conversions;
}

std::string NameOf(const std::string& conversion, const Size& size, const std::string& contender) {
    return conversion + "/" + size.name() + "/" + contender;
}

// ours / other, or "-" when either was not run.
std::string Ratio(const std::map<std::string, double>& rates, const std::string& ours, const std::string& other) {
    const auto a = rates.find(ours), b = rates.find(other);
    if (a == rates.end() || b == rates.end() || b->second <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a->second / b->second);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of ours and of the peers interleaved, unless asked otherwise: on a shared machine the
    // memory bandwidth drifts over seconds, and one side's repetitions run back to back would see another
    // machine than the other's.
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    const bool chosen = std::any_of(arguments.begin(), arguments.end(), [](const char* argument) {
        return std::strncmp(argument, "--benchmark_enable_random_interleaving", 38) == 0;
    });
    if (!chosen) arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    Shared();

    const std::vector<Conversion> conversions = Conversions();
    // Every set's cached kernels, and the best set's streaming ones; a set whose tables are those of the
    // set below it (AVX-512 has no pixel kernels of its own) adds nothing.
    struct Contender {
        InstructionSet set;
        pixelmemory::Stores stores;
        std::string name;
    };
    std::vector<Contender> contenders;
    InstructionSet best = InstructionSet::Plain;
    for (InstructionSet set : pixelmemory::kInstructionSets) {
        if (set > pixelmemory::DetectedInstructionSet()) break;
        if (set != InstructionSet::Plain && &pixelmemory::KernelsFor(set) == &pixelmemory::KernelsFor(best)) continue;
        contenders.push_back({set, pixelmemory::Stores::Cached, pixelmemory::NameOf(set)});
        best = set;
    }
    contenders.push_back({best, pixelmemory::Stores::Streaming, std::string(pixelmemory::NameOf(best)) + "-streaming"});
    for (const Size& size : kSizes) {
        benchmark::RegisterBenchmark(NameOf("Memcpy", size, "memcpy").c_str(), [size](benchmark::State& state) {
            Measure(state, size,
                    [&] { std::memcpy(Shared().copy.data(), Shared().picture.data(), 4 * size.pixels()); });
        })->UseRealTime();
        for (const Conversion& conversion : conversions) {
            for (const Contender& contender : contenders) {
                benchmark::RegisterBenchmark(NameOf(conversion.name, size, contender.name).c_str(),
                                             [size, contender, &conversion](benchmark::State& state) {
                                                 const pixelmemory::Kernels& kernels =
                                                     pixelmemory::KernelsFor(contender.set, contender.stores);
                                                 Measure(state, size, [&] { conversion.ours(kernels, size); });
                                             })
                    ->UseRealTime();
            }
            if (conversion.peer) {
                benchmark::RegisterBenchmark(NameOf(conversion.name, size, conversion.peerName).c_str(),
                                             [size, &conversion](benchmark::State& state) {
                                                 Measure(state, size, [&] { conversion.peer(size); });
                                             })
                    ->UseRealTime();
            }
        }
    }

    // Where streaming starts to pay: the same conversions on pictures 3840 wide and ever taller, cached
    // against streaming, by the size of their result.
    const int thresholdHeights[] = {68, 135, 270, 540, 660, 810, 1080, 1620, 2160};
    std::vector<std::string> thresholdNames;
    for (const Conversion& conversion : conversions) {
        if (conversion.name != "ChannelG" && conversion.name != "PackRGB" && conversion.name != "UnpackBGRA") continue;
        for (const int height : thresholdHeights) {
            const Size size = {kLargest.width, height};
            const std::uint64_t passBytes = std::uint64_t{conversion.passBytesPerPixel} * size.pixels();
            for (const pixelmemory::Stores stores : pixelmemory::kStores) {
                const std::string name = "Threshold/" + conversion.name + "/" + size.name() + "/" +
                                         std::to_string(passBytes >> 10) + "KiB/" + pixelmemory::NameOf(stores);
                thresholdNames.push_back(name);
                benchmark::RegisterBenchmark(name.c_str(), [size, best, stores, &conversion](benchmark::State& state) {
                    const pixelmemory::Kernels& kernels = pixelmemory::KernelsFor(best, stores);
                    Measure(state, size, [&] { conversion.ours(kernels, size); });
                })->UseRealTime();
            }
        }
    }

    bench::MedianReporter reporter(bench::MedianReporter::Key::RegisteredName);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double> rates = reporter.ItemRates();
    benchmark::Shutdown();

    std::printf(
        "\nPixel rates of the kernels the plug-in picks (%s, streaming from %llu bytes read and written) against "
        "the peers, ours / theirs:\n",
        pixelmemory::NameOf(best), static_cast<unsigned long long>(pixelmemory::kStreamingBytes));
    std::printf("%-18s %-10s %8s %8s %8s  %s\n", "conversion", "size", "memcpy", "peer", "plain", "peer name");
    for (const Size& size : kSizes) {
        const std::string memcpyName = NameOf("Memcpy", size, "memcpy");
        for (const Conversion& conversion : conversions) {
            // The kernels the plug-in picks for this result.
            const bool streams = pixelmemory::StreamsPass(size.pixels(), conversion.passBytesPerPixel);
            const std::string ours =
                NameOf(conversion.name, size, std::string(pixelmemory::NameOf(best)) + (streams ? "-streaming" : ""));
            const std::string peer =
                conversion.peer ? Ratio(rates, ours, NameOf(conversion.name, size, conversion.peerName)) : "-";
            std::printf("%-18s %-10s %8s %8s %8s  %s\n", conversion.name.c_str(), size.name().c_str(),
                        Ratio(rates, ours, memcpyName).c_str(), peer.c_str(),
                        Ratio(rates, ours, NameOf(conversion.name, size, "plain")).c_str(),
                        conversion.peerName.c_str());
        }
    }
    bool thresholdHeader = false;
    for (std::size_t i = 0; i + 1 < thresholdNames.size(); i += 2) {
        const std::string ratio = Ratio(rates, thresholdNames[i + 1], thresholdNames[i]);
        if (ratio == "-") continue;
        if (!thresholdHeader) std::printf("\nStreaming against cached stores, by bytes read and written:\n");
        thresholdHeader = true;
        const std::string& name = thresholdNames[i];
        std::printf("%-50s %s\n", name.substr(0, name.rfind('/')).c_str(), ratio.c_str());
    }
    return 0;
}
