// Every method of ComposerPlugin, global and of its Picture extension, on arbitrary coordinates and
// colours and on pictures of every depth and of the odd kinds, through the simulated host with all of
// its checks: every call must end clean, with no byte written outside a picture's rows and every
// description lock ended.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/host_arguments.h"

namespace {

std::vector<testhost::Arg> Arguments(testhost::SimHost& host, fuzz::FuzzInput& input,
                                     const testhost::RegisteredMethod& method) {
    std::vector<testhost::Arg> args;
    for (const testhost::Parameter& parameter : method.parsed->parameters) {
        switch (parameter.type) {
            case testhost::ValueType::Picture: args.push_back(fuzz::PictureArgument(host, input)); break;
            case testhost::ValueType::Boolean: args.emplace_back((input.Byte() & 1) != 0); break;
            case testhost::ValueType::Color:
                args.push_back(testhost::Arg::Color(static_cast<std::uint32_t>(input.Integer())));
                break;
            default:  // coordinates and sizes: mostly near the pictures, now and then anything
                args.emplace_back(input.Byte() < 200 ? static_cast<std::int32_t>(input.Below(16)) - 3
                                                     : input.Integer());
                break;
        }
    }
    return args;
}

// The checked-in corpus: every method on pictures of 75 × 4 pixels, the whole of them composed (width
// and height 75 and 4, every other coordinate 0).
std::vector<std::string> Seeds() {
    static_assert(fuzz::IsPictureWidth(75));
    const testhost::SimHost& host = fuzz::HostWith("ComposerPlugin");
    return fuzz::SeedsWithPictures(host, 75, 4,
                                   [](fuzz::SeedWriter& seed, const testhost::Parameter& parameter, int number) {
                                       if (parameter.type == testhost::ValueType::Color) {
                                           seed.SmallInteger(static_cast<std::uint8_t>(20 * number));
                                       } else if (parameter.name == "Width" || parameter.name == "Height") {
                                           seed.Byte(200);  // then an integer
                                           seed.SmallInteger(parameter.name == "Width" ? 75 : 4);
                                       } else {
                                           seed.Byte(3);  // 3 - 3
                                       }
                                   });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSeedsIfAsked(Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testhost::SimHost& host = fuzz::HostWith("ComposerPlugin");
    fuzz::FuzzInput input(data, size);
    fuzz::CallAnyMethod(host, input, Arguments,
                        [](testhost::SimHost& h, fuzz::FuzzInput& i) { return fuzz::PictureArgument(h, i); });
    return 0;
}
