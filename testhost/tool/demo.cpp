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
        {"ComposerPlugin", {}},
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
             // The byte coders on a sample text.
             {"CountOccurancesQZR(s as string, find as string) as integer", {"aaaa", "aa"}},
             {"StringXORQZR(a as string,b as string) as string", {"secret", "k3y"}},
             {"EncodingToHexQZR(s as string) as string", {"caf\xC3\xA9"}},
             {"HexstringQZR(input as string, hexlen as integer, linelen as integer, linestart as string, lineend as "
              "string, spacer as string,filler as string) as string",
              {"Sample text", "4", "3", "| ", " |\n", " ", "."}},
             {"EncodingToURLQZR(s as string, options as integer) as string", {"caf\xC3\xA9 au lait/2+2", "1"}},
             {"DecodingFromURLQZR(s as string, options as integer) as string", {"caf%C3%A9+au+lait%2F2%2B2", "1"}},
             {"EncodingToQuotedPrintableQZR(s as string) as string", {"Caf\xC3\xA9 = 1 \r\nend"}},
             {"DecodingFromQuotedPrintableQZR(s as string) as string", {"Caf=C3=A9 =3D 1=20\r\nen=\r\nd"}},
         }},
        {"PixelMemoryPlugin", {}},
    };
    return plugins;
}

bool RunSample(testhost::SimHost& host, const SampleCall& sample) {
    const testhost::RegisteredMethod* method = host.FindMethod(sample.declaration);
    std::printf("  %s\n", sample.declaration);
    if (method == nullptr || !method->parsed) {
        std::printf("    not registered\n");
        return false;
    }
    std::vector<testhost::Arg> args;
    for (std::size_t i = 0; i < sample.arguments.size(); ++i) {
        const testhost::Parameter& parameter = method->parsed->parameters.at(i);
        std::string error;
        const std::optional<testhost::Arg> arg = ParseArgument(host, parameter.type, sample.arguments[i], &error);
        if (!arg) {
            std::printf("    bad sample argument: %s\n", error.c_str());
            return false;
        }
        args.push_back(*arg);
        const bool isString = parameter.type == testhost::ValueType::String;
        std::printf("    %s = %s\n", parameter.name.c_str(),
                    isString ? DescribeString(host, reinterpret_cast<const hostabi::HostString*>(arg->word())).c_str()
                             : sample.arguments[i]);
    }
    const testhost::CallResult result = host.Call(*method, args);
    PrintResult(host, result, "    ");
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
