// Every method of ComposerPlugin, global and of its Picture extension, on arbitrary coordinates, sizes
// and colours and on pictures of every depth and of the odd kinds the host may hand over (another
// description kind, no bitmap, no pixel memory, padded rows, wrong or unreadable sizes), through the
// simulated host with all of its checks: every call must end clean, with no byte written outside a
// picture's rows and every description lock ended.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "testhost/pictures.h"
#include "testhost/sim_host.h"

namespace fuzz {
namespace {

testhost::SimHost& Host() {
    static testhost::SimHost* host = [] {
        auto* made = new testhost::SimHost();
        const testhost::LoadResult load = made->LoadPlugin("ComposerPlugin");
        if (!load.clean) Fail("ComposerPlugin did not load clean", load.report);
        return made;
    }();
    return *host;
}

constexpr std::int32_t kDepths[] = {32, 24, 16, 8};

// A picture argument: nil now and then, otherwise a small picture with pixels from the input and, now
// and then, one of the odd forms.
testhost::Arg PictureArgument(testhost::SimHost& host, FuzzInput& input) {
    const std::uint8_t how = input.Byte();
    if (how % 16 == 0) return testhost::Arg(nullptr);
    testhost::PictureSpec spec;
    spec.width = static_cast<std::int32_t>(input.Below(13));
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
        case 6: spec.reportedWidth = input.Integer(); break;
        case 7: spec.reportedHeight = input.Integer(); break;
        default: break;
    }
    std::vector<std::uint32_t> colors;
    if (spec.width > 0 && spec.height > 0 && (odd & 0x20) != 0) {
        colors.resize(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height));
        const std::uint32_t mask = spec.depth == 8 ? 0xFF : spec.depth == 16 ? 0x7FFF : 0xFFFFFF;
        for (std::uint32_t& color : colors) color = (input.Byte() * 0x010101u ^ input.Byte() << 5) & mask;
    }
    return testhost::Arg::Object(host.NewPicture(spec, colors));
}

std::vector<testhost::Arg> Arguments(testhost::SimHost& host, FuzzInput& input, const testhost::RegisteredMethod& method) {
    std::vector<testhost::Arg> args;
    for (const testhost::Parameter& parameter : method.parsed->parameters) {
        switch (parameter.type) {
            case testhost::ValueType::Picture: args.push_back(PictureArgument(host, input)); break;
            case testhost::ValueType::Boolean: args.emplace_back((input.Byte() & 1) != 0); break;
            case testhost::ValueType::Color:
                args.push_back(testhost::Arg::Color(static_cast<std::uint32_t>(input.Integer())));
                break;
            default: args.emplace_back(input.Byte() < 200 ? static_cast<std::int32_t>(input.Below(16)) - 3 : input.Integer()); break;
        }
    }
    return args;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testhost::SimHost& host = fuzz::Host();
    fuzz::FuzzInput input(data, size);
    std::vector<const testhost::RegisteredMethod*> globals;
    for (const testhost::RegisteredMethod& method : host.Methods()) globals.push_back(&method);
    const std::vector<testhost::RegisteredClass>& classes = host.ClassExtensions();
    std::size_t classMethods = 0;
    for (const testhost::RegisteredClass& extension : classes) classMethods += extension.methods.size();
    std::size_t pick = input.Below(globals.size() + classMethods);
    testhost::CallResult result;
    std::string declaration;
    if (pick < globals.size()) {
        declaration = globals[pick]->declaration;
        result = host.Call(*globals[pick], fuzz::Arguments(host, input, *globals[pick]));
    } else {
        pick -= globals.size();
        for (const testhost::RegisteredClass& extension : classes) {
            if (pick >= extension.methods.size()) {
                pick -= extension.methods.size();
                continue;
            }
            const testhost::RegisteredMethod& method = extension.methods[pick];
            declaration = extension.className + "." + method.declaration;
            const testhost::Arg instance = fuzz::PictureArgument(host, input);
            result = host.CallMethod(extension.className, instance, method.declaration,
                                     fuzz::Arguments(host, input, method));
            break;
        }
    }
    if (!result.called || !result.clean) fuzz::Fail(declaration + " did not end clean", result.report);
    host.ReleaseTestReferences();
    const std::vector<std::string> violations = host.TakeViolations();
    if (!violations.empty()) fuzz::Fail("the host saw violations outside a call", violations.front());
    return 0;
}
