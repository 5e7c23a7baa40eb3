// Every method of ComposerPlugin, global and of its Picture extension, on arbitrary coordinates and
// colours and on pictures of every depth and of the odd kinds, through the simulated host with all of
// its checks: every call must end clean, with no byte written outside a picture's rows and every
// description lock ended.
#include <cstdint>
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
                args.emplace_back(input.Byte() < 200 ? static_cast<std::int32_t>(input.Below(16)) - 3 : input.Integer());
                break;
        }
    }
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testhost::SimHost& host = fuzz::HostWith("ComposerPlugin");
    fuzz::FuzzInput input(data, size);
    fuzz::CallAnyMethod(host, input, Arguments, [](testhost::SimHost& h, fuzz::FuzzInput& i) { return fuzz::PictureArgument(h, i); });
    return 0;
}
