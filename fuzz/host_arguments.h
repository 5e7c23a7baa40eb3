// What the method fuzz targets share: one simulated host (with all of its checks) that has loaded a
// plug-in, arguments of the host's kinds made from the fuzzer's input, and the check after each call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "testhost/pictures.h"
#include "testhost/sim_host.h"

namespace fuzz {

// The host of this process, which loads `plugin` when it is made (the first call decides).
inline testhost::SimHost& HostWith(const char* plugin) {
    static testhost::SimHost* host = [plugin] {
        auto* made = new testhost::SimHost();
        const testhost::LoadResult load = made->LoadPlugin(plugin);
        if (!load.clean) Fail(std::string(plugin) + " did not load clean", load.report);
        return made;
    }();
    return *host;
}

// The widest picture argument: the kernels' SIMD steps of up to 64 pixels run four times, with a tail.
inline constexpr std::int32_t kWidestPicture = 264;

// The width a picture argument's width byte makes: below 192, up to 12 pixels; from 192 on, 64 steps
// up to kWidestPicture. One rule for PictureArgument, which reads it, and WritePicture, which writes it.
constexpr std::int32_t PictureWidthOf(std::uint8_t byte) {
    return byte < 192 ? byte % 13 : 12 + (kWidestPicture - 12) * (byte - 191) / 64;
}
// The byte of the narrowest width PictureWidthOf makes that is at least `width` (up to kWidestPicture).
constexpr std::uint8_t PictureWidthByte(std::int32_t width) {
    return static_cast<std::uint8_t>(width <= 12 ? width : 191 + ((width - 12) * 64 + 251) / 252);
}
// Whether a picture argument can be exactly `width` pixels wide.
constexpr bool IsPictureWidth(std::int32_t width) { return PictureWidthOf(PictureWidthByte(width)) == width; }

// A picture argument: nil now and then, otherwise up to 12 × 12 pixels of any depth (one in four up to
// kWidestPicture wide), with pixels from the input now and then, and now and then one of the odd forms a
// host may hand over (another description kind, no bitmap, no pixel memory, padded rows, a wrong or
// unreadable size). A wrong size is any integer, or with `smallSizes` one of -2 to 12: a picture is as
// large as the host says, and what the caller sizes by it (a memory block) must hold it.
inline testhost::Arg PictureArgument(testhost::SimHost& host, FuzzInput& input, bool smallSizes = false) {
    auto size = [&] { return smallSizes ? static_cast<std::int32_t>(input.Below(15)) - 2 : input.Integer(); };
    static constexpr std::int32_t kDepths[] = {32, 24, 16, 8};
    const std::uint8_t how = input.Byte();
    if (how % 16 == 0) return testhost::Arg(nullptr);
    testhost::PictureSpec spec;
    spec.width = PictureWidthOf(input.Byte());
    spec.height = static_cast<std::int32_t>(input.Below(13));
    spec.depth = kDepths[how / 16 % 4];
    const std::uint8_t odd = input.Byte();
    switch (odd % 32) {
        case 0: spec.descriptionKind = 5; break;
        case 1: spec.nullBitmapHandle = true; break;
        case 2: spec.nullBits = true; break;
        case 3: spec.extraRowPadding = 4 * static_cast<std::int32_t>(1 + input.Below(3)); break;
        case 4: spec.widthReadable = false; break;
        case 5: spec.heightReadable = false; break;
        case 6: spec.reportedWidth = size(); break;
        case 7: spec.reportedHeight = size(); break;
        default: break;
    }
    std::vector<std::uint32_t> colors;
    if (spec.width > 0 && spec.height > 0 && (odd & 0x20) != 0) {
        colors.resize(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height));
        const std::uint32_t mask = spec.depth == 8 ? 0xFF : spec.depth == 16 ? 0x7FFF : 0xFFFFFF;
        for (std::uint32_t& color : colors) color = (input.Byte() * 0x010101u ^ input.Byte() << 5) & mask;
    }
    if (std::getenv("QZR_FUZZ_SHOW") != nullptr) {  // to see what an input that fails does
        std::fprintf(stderr, "picture %dx%d, %d bits, kind %d%s%s%s, padding %d, width %s, height %s\n", spec.width,
                     spec.height, spec.depth, spec.descriptionKind, spec.nullBitmapHandle ? ", no bitmap" : "",
                     spec.nullBits ? ", no bits" : "", spec.unreadableBitmap ? ", unreadable" : "",
                     spec.extraRowPadding,
                     !spec.widthReadable  ? "unreadable"
                     : spec.reportedWidth ? std::to_string(*spec.reportedWidth).c_str()
                                          : "true",
                     !spec.heightReadable  ? "unreadable"
                     : spec.reportedHeight ? std::to_string(*spec.reportedHeight).c_str()
                                           : "true");
    }
    return testhost::Arg::Object(host.NewPicture(spec, colors));
}

// What PictureArgument reads as a plain picture of `width` × `height` (up to 12) pixels of depth 32, 24,
// 16 or 8 (`depthIndex` 0 to 3), with pixels of a pattern or white. `width` is one a picture argument
// can have (IsPictureWidth).
inline void WritePicture(SeedWriter& seed, int depthIndex, std::int32_t width, std::int32_t height, bool pixels) {
    seed.Byte(static_cast<std::uint8_t>(16 * depthIndex + 1));
    seed.Byte(PictureWidthByte(width));
    seed.Byte(static_cast<std::uint8_t>(height));
    seed.Byte(pixels ? 0x20 | 31 : 31);
    if (!pixels) return;
    for (std::int32_t i = 0; i < width * height; ++i) {
        seed.Byte(static_cast<std::uint8_t>(i * 7));
        seed.Byte(static_cast<std::uint8_t>(i / 3));
    }
}

// Ends one input's calls: drops the test's references, and fails the run if the host saw anything
// wrong outside the calls.
inline void EndCase(testhost::SimHost& host) {
    host.ReleaseTestReferences();
    const std::vector<std::string> violations = host.TakeViolations();
    if (!violations.empty()) Fail("the host saw violations outside a call", violations.front());
}

// Fails the run unless the call ended clean.
inline void ExpectClean(const testhost::CallResult& result, const std::string& declaration) {
    if (!result.called || !result.clean) Fail(declaration + " did not end clean", result.report);
}

// The plug-in's global methods and those of its class extensions (with the extension), in the order in
// which CallAnyMethod picks them.
using AnyMethod = std::pair<const testhost::RegisteredClass*, const testhost::RegisteredMethod*>;
inline std::vector<AnyMethod> AllMethods(const testhost::SimHost& host) {
    std::vector<AnyMethod> methods;
    for (const testhost::RegisteredMethod& method : host.Methods()) methods.emplace_back(nullptr, &method);
    for (const testhost::RegisteredClass& extension : host.ClassExtensions()) {
        for (const testhost::RegisteredMethod& method : extension.methods) methods.emplace_back(&extension, &method);
    }
    return methods;
}

// The seeds of CallAnyMethod: for every method, `seedsPerMethod` inputs, each `prefix`, the byte that
// chooses the method, and what `write` adds for the method and the seed's number.
template <typename Write>
std::vector<std::string> SeedsOfEveryMethod(const testhost::SimHost& host, std::string_view prefix, int seedsPerMethod,
                                            Write write) {
    std::vector<std::string> seeds;
    const std::vector<AnyMethod> methods = AllMethods(host);
    if (methods.size() > 256) Fail("a seed's one byte cannot choose among this many methods");
    for (std::size_t index = 0; index < methods.size(); ++index) {
        for (int number = 0; number < seedsPerMethod; ++number) {
            SeedWriter seed;
            seed.Rest(prefix);
            seed.Byte(static_cast<std::uint8_t>(index));
            write(seed, methods[index], number);
            seeds.push_back(seed.bytes());
        }
    }
    return seeds;
}

// The seeds of a plug-in whose methods take pictures: every method (on an instance first, for an
// extension's) with pictures of `width` × `height` pixels of each depth in turn (seeds 0 to 3), booleans
// false and true in turn, and what `write` adds for every other parameter and the seed's number.
template <typename Write>
std::vector<std::string> SeedsWithPictures(const testhost::SimHost& host, std::int32_t width, std::int32_t height,
                                           Write write) {
    return SeedsOfEveryMethod(host, {}, 4, [&](SeedWriter& seed, const AnyMethod& method, int number) {
        auto picture = [&] { WritePicture(seed, number, width, height, true); };
        if (method.first != nullptr) picture();
        for (const testhost::Parameter& parameter : method.second->parsed->parameters) {
            if (parameter.type == testhost::ValueType::Picture) {
                picture();
            } else if (parameter.type == testhost::ValueType::Boolean) {
                seed.Byte(static_cast<std::uint8_t>(number % 2));
            } else {
                write(seed, parameter, number);
            }
        }
    });
}

// Calls the method that `input` picks among the plug-in's global methods and those of its class
// extensions (on an instance made by `instance`), with arguments made by `arguments`.
template <typename MakeArguments, typename MakeInstance>
void CallAnyMethod(testhost::SimHost& host, FuzzInput& input, MakeArguments arguments, MakeInstance instance) {
    const std::vector<AnyMethod> methods = AllMethods(host);
    const auto [extension, method] = methods[input.Below(methods.size())];
    const testhost::Arg self = extension != nullptr ? instance(host, input) : testhost::Arg(nullptr);
    const std::vector<testhost::Arg> args = arguments(host, input, *method);
    const std::string name =
        extension != nullptr ? extension->className + "." + method->declaration : method->declaration;
    if (std::getenv("QZR_FUZZ_SHOW") != nullptr) {  // to see what an input that fails does
        std::fprintf(stderr, "%s\n", name.c_str());
        for (const testhost::Arg& arg : args) {
            std::fprintf(stderr, "  kind %d, word %d\n", static_cast<int>(arg.kind()),
                         static_cast<std::int32_t>(arg.word()));
        }
    }
    if (extension == nullptr) {
        ExpectClean(host.Call(*method, args), name);
    } else {
        ExpectClean(host.CallMethod(extension->className, self, method->declaration, args), name);
    }
    EndCase(host);
}

}  // namespace fuzz
