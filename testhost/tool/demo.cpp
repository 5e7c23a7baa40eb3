#include "testhost/tool/demo.h"

#include <cstdio>
#include <string>
#include <vector>

#include "testhost/tool/console.h"

namespace qzrhost {
namespace {

// A call made by the demo; arguments in the command line's syntax.
struct SampleCall {
    const char* declaration;
    std::vector<const char*> arguments;
};

struct DemoPlugin {
    const char* name;
    std::vector<SampleCall> calls;
};

const std::vector<DemoPlugin>& DemoPlugins() {
    static const std::vector<DemoPlugin> plugins = {
        {"ComposerPlugin",
         {
             // A 4 x 2 destination: an image drawn through a mask (white keeps the destination, black
             // takes the image, grey mixes), painted with a fore colour through the image's grey
             // levels, and blended with one mask colour.
             {"PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY "
              "As Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours "
              "As Boolean) as boolean",
              {"picture:4x2x32:336699", "picture:4x2x24:FF0000,00FF00,0000FF,FFFF00,FFFFFF",
               "picture:4x2x32:FFFFFF,000000,808080,FF0000,000000", "0", "0", "0", "0", "4", "2", "false"}},
             {"PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY "
              "As Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours "
              "As Boolean, ForeColour As color) as boolean",
              {"picture:4x2x32:336699", "picture:4x2x8:000000,FFFFFF,808080,404040", "nil", "0", "0", "0", "0", "4",
               "2", "true", "0xFF8000"}},
             {"PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY "
              "As Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours "
              "As Boolean, ForeColour As color, MaskColour As color) as boolean",
              {"picture:4x2x24:336699", "picture:4x2x32:FF0000,00FF00,0000FF,FFFFFF", "nil", "1", "0", "0", "0",
               "3", "2", "true", "-1", "0x808080"}},
             {"PictureCopyPixelFastQZR(DestImage As Picture, Source As Picture, DestX As Integer, DestY As Integer, "
              "SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer) as boolean",
              {"picture:4x2x32:336699", "picture:2x2x24:FF0000,00FF00,0000FF,FFFFFF", "-1", "1", "0", "0", "2",
               "2"}},
         }},
        {"TextToolsPlugin",
         {
             {"StrCompBytesQZR(a as string, b as string) as integer", {"abc", "abd"}},
             {"StrCompBytesQZR(a as string, b as string) as integer", {"hex:80", "hex:7F"}},
             // The same word in two encodings: different bytes, the same characters.
             {"StrCompBytesQZR(a as string, b as string) as integer", {"utf16:\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},
             {"StrCompCharactersQZR(a as string, b as string) as integer",
              {"utf16:\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},
             {"IsASCIIStringQZR(s as string) as boolean", {"plain text"}},
             {"IsASCIIStringQZR(s as string) as boolean", {"caf\xC3\xA9"}},
             {"IsASCIIStringQZR(s as string, mode as integer) as boolean", {"tab\there", "1"}},
             {"ConcatBinaryStringsQZR(a as string, b as string, c as string) as string",
              {"Hello, ", "nil", "world"}},
             {"UnicodeStringQZR(s as string) as string", {"caf\xC3\xA9"}},
             {"NativeStringQZR(s as string) as string", {"latin1:caf\xC3\xA9"}},
         }},
        {"PixelMemoryPlugin", {}},
    };
    return plugins;
}

// An argument as the demo shows it: a string with its bytes and encoding, a picture with its pixels.
std::string Describe(const testhost::SimHost& host, testhost::ValueType type, const testhost::Arg& arg,
                     const char* text) {
    switch (type) {
        case testhost::ValueType::String:
            return DescribeString(host, reinterpret_cast<const hostabi::HostString*>(arg.word()));
        case testhost::ValueType::Picture: return DescribePicture(host, reinterpret_cast<const void*>(arg.word()));
        default: return text;
    }
}

bool RunSample(testhost::SimHost& host, const SampleCall& sample) {
    const testhost::RegisteredMethod* method = host.FindMethod(sample.declaration);
    std::printf("  %s\n", sample.declaration);
    if (method == nullptr || !method->parsed) {
        std::printf("    not registered\n");
        return false;
    }
    std::vector<testhost::Arg> args;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < sample.arguments.size(); ++i) {
        const testhost::Parameter& parameter = method->parsed->parameters.at(i);
        std::string error;
        const std::optional<testhost::Arg> arg = ParseArgument(host, parameter.type, sample.arguments[i], &error);
        if (!arg) {
            std::printf("    bad sample argument: %s\n", error.c_str());
            return false;
        }
        args.push_back(*arg);
        shown.push_back(Describe(host, parameter.type, *arg, sample.arguments[i]));
        std::printf("    %s = %s\n", parameter.name.c_str(), shown.back().c_str());
    }
    const testhost::CallResult result = host.Call(*method, args);
    PrintResult(host, result, "    ");
    // Pictures that the call changed, as they are now.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const testhost::Parameter& parameter = method->parsed->parameters.at(i);
        const std::string now = Describe(host, parameter.type, args[i], sample.arguments[i]);
        if (now != shown[i]) std::printf("    %s now = %s\n", parameter.name.c_str(), now.c_str());
    }
    host.ReleaseTestReferences();
    return result.clean;
}

}  // namespace

int Demo() {
    bool allClean = true;
    int loaded = 0;
    for (const DemoPlugin& plugin : DemoPlugins()) {
        const std::string path = testhost::PluginPath(plugin.name);
        if (!testhost::FileExists(path)) {
            std::printf("== %s: not built in %s, skipped\n\n", plugin.name, testhost::PluginDirectory().c_str());
            continue;
        }
        std::printf("== %s (%s)\n", plugin.name, path.c_str());
        testhost::SimHost host;
        const testhost::LoadResult load = host.Load(path);
        if (!load.loaded) {
            std::printf("  cannot load: %s\n\n", load.report.c_str());
            allClean = false;
            continue;
        }
        ++loaded;
        if (!load.clean) {
            std::printf("  VIOLATIONS while loading:\n%s", load.report.c_str());
            allClean = false;
        }
        PrintRegistrations(host, "  ");
        if (!plugin.calls.empty()) std::printf("  sample calls:\n");
        for (const SampleCall& sample : plugin.calls) allClean = RunSample(host, sample) && allClean;
        if (host.LiveObjectCount() != 0) {
            std::printf("  objects left alive:\n%s", host.DescribeLiveObjects().c_str());
            allClean = false;
        }
        std::printf("\n");
    }
    if (loaded == 0) {
        std::printf("no plug-in library is built in %s\n", testhost::PluginDirectory().c_str());
        return 1;
    }
    std::printf(allClean ? "demo: every load and call was clean\n" : "demo: some calls reported violations\n");
    return allClean ? 0 : 1;
}

}  // namespace qzrhost
