// Every method of PixelMemoryPlugin, global and of its Picture extension, through the simulated host with
// all of its checks. The host has no service that tells a block's size, so keeping a walk inside the
// block is the caller's part: every block here has 128 KiB, and every offset, size, pixel step and picture
// size (as the host reports it) that the input picks keeps a walk inside it, or is one the plug-in must
// refuse (negative, or walking back before the block). Within that, every call must end clean: no byte
// outside the block or a picture's rows, each integer array read within its length and only once,
// every lock ended.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/host_arguments.h"

namespace {

constexpr std::size_t kBlockBytes = 128 * 1024;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A value from [low, high], or now and then one of `refused`, which the plug-in must turn down.
std::int32_t Pick(fuzz::FuzzInput& input, std::int32_t low, std::int32_t high,
                  std::initializer_list<std::int32_t> refused) {
    const std::uint8_t how = input.Byte();
    if (how >= 240 && refused.size() != 0) return refused.begin()[how % refused.size()];
    const auto span = static_cast<std::uint32_t>(high - low + 1);
    const std::uint32_t value = (static_cast<std::uint32_t>(how) << 8 | input.Byte()) % span;
    return low + static_cast<std::int32_t>(value);
}

// The bytes of every block: a pattern, made once.
const std::string& BlockBytes() {
    static const std::string bytes = [] {
        std::string made(kBlockBytes, '\0');
        for (std::size_t i = 0; i < made.size(); ++i) made[i] = static_cast<char>(i * 37 + (i >> 8));
        return made;
    }();
    return bytes;
}

testhost::Arg SmallPicture(testhost::SimHost& host, fuzz::FuzzInput& input) {
    return fuzz::PictureArgument(host, input, true);
}

std::vector<testhost::Arg> Arguments(testhost::SimHost& host, fuzz::FuzzInput& input,
                                     const testhost::RegisteredMethod& method) {
    std::vector<testhost::Arg> args;
    for (const testhost::Parameter& parameter : method.parsed->parameters) {
        const std::string& name = parameter.name;
        switch (parameter.type) {
            case testhost::ValueType::Picture: args.push_back(SmallPicture(host, input)); break;
            case testhost::ValueType::Boolean: args.emplace_back((input.Byte() & 1) != 0); break;
            case testhost::ValueType::MemoryBlock: {
                if (input.Byte() % 16 == 0) {
                    args.emplace_back(nullptr);
                    break;
                }
                args.push_back(testhost::Arg::Object(host.NewMemoryBlock(BlockBytes())));
                break;
            }
            case testhost::ValueType::IntegerArray: {
                if (input.Byte() % 16 == 0) {
                    args.emplace_back(nullptr);
                    break;
                }
                std::vector<std::int32_t> values(input.Byte() < 200 ? 256 : input.Below(300));
                for (std::int32_t& value : values) value = input.Byte() < 240 ? input.Byte() : input.Integer();
                args.push_back(testhost::Arg::Object(host.NewIntegerArray(std::move(values))));
                break;
            }
            default:
                // A picture of kWidestPicture (264) × 12 pixels of 4 bytes from an offset up to 3 KiB spans
                // at most 15.4 KiB; grey pixels a step of up to 32 bytes apart from there reach 3 + 99 KiB.
                if (name == "offset") {
                    args.emplace_back(Pick(input, -600, 3072, {kMin, -1, kMin + 1}));
                } else if (name == "width") {
                    args.emplace_back(Pick(input, -2, fuzz::kWidestPicture, {kMin, -kMax}));
                } else if (name == "height") {
                    args.emplace_back(Pick(input, -2, 12, {kMin, -kMax}));
                } else if (name == "PixelByteSize") {
                    args.emplace_back(Pick(input, -32, 32, {kMin, -kMax}));
                } else {
                    args.emplace_back(input.Integer());  // alpha values and channel multipliers: anything
                }
                break;
        }
    }
    return args;
}

// What Pick(input, low, high, ...) reads as `value`, which is in [low, high].
void WritePick(fuzz::SeedWriter& seed, std::int32_t low, std::int32_t value) {
    const auto above = static_cast<std::uint32_t>(value - low);
    seed.Byte(static_cast<std::uint8_t>(above >> 8));
    seed.Byte(static_cast<std::uint8_t>(above));
}

// The checked-in corpus: every method on pictures of 102 × 6 pixels and blocks of the same layout at
// offsets 0 to 24, with pixel steps of 4, 1, 3 and 2 bytes.
std::vector<std::string> Seeds() {
    static_assert(fuzz::IsPictureWidth(102));
    const testhost::SimHost& host = fuzz::HostWith("PixelMemoryPlugin");
    return fuzz::SeedsWithPictures(host, 102, 6,
                                   [](fuzz::SeedWriter& seed, const testhost::Parameter& parameter, int number) {
                                       const std::string& name = parameter.name;
                                       if (parameter.type == testhost::ValueType::MemoryBlock) {
                                           seed.Byte(1);
                                       } else if (parameter.type == testhost::ValueType::IntegerArray) {
                                           seed.Byte(1);
                                           seed.Byte(0);  // 256 values
                                           for (int i = 0; i < 256; ++i) {
                                               seed.Byte(0);  // a value of one byte
                                               seed.Byte(static_cast<std::uint8_t>(255 - i));
                                           }
                                       } else if (name == "offset") {
                                           WritePick(seed, -600, 8 * number);
                                       } else if (name == "width") {
                                           WritePick(seed, -2, 102);
                                       } else if (name == "height") {
                                           WritePick(seed, -2, 6);
                                       } else if (name == "PixelByteSize") {
                                           WritePick(seed, -32, std::int32_t{"\4\1\3\2"[number]});
                                       } else {
                                           seed.SmallInteger(static_cast<std::uint8_t>(50 + number));
                                       }
                                   });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSeedsIfAsked(Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testhost::SimHost& host = fuzz::HostWith("PixelMemoryPlugin");
    fuzz::FuzzInput input(data, size);
    fuzz::CallAnyMethod(host, input, Arguments, SmallPicture);
    return 0;
}
