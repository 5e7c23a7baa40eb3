#include "testhost/tool/demo.h"

#include <cstdint>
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
    // A longer story told after the sample calls, whose steps pass objects on; true when all was clean.
    bool (*story)(testhost::SimHost& host) = nullptr;
};

bool PixelMemoryRoundTrip(testhost::SimHost& host);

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
             // HTML character references, tags and code pages on one sample text.
             {"EncodingToHTMLQZR(s as string) as string", {"Tom & Jerry's <b>caf\xC3\xA9</b>: 5 \xE2\x82\xAC \xF0\x9F\x98\x80"}},
             {"DecodingFromHTMLQZR(s as string) as string",
              {"Tom &amp; Jerry&#39;s &lt;b&gt;caf&eacute;&lt;/b&gt;: 5 &euro; &#128512;"}},
             {"RemoveHTMLTagsQZR(AsciiTextWithTags as string) as string", {"<p>Tom & Jerry's <b>caf\xC3\xA9</b></p>"}},
             {"RemoveHTMLTagsWithQZR(AsciiTextWithTags as string, Replacement as string) as string", {"a<br>c", "X"}},
             {"StringIsHTMLreadyQZR(s as string) as boolean", {"Tom & Jerry's"}},
             {"EncodingToCP1252QZR(s as string) as string", {"caf\xC3\xA9: 5 \xE2\x82\xAC"}},
             {"EncodingToISO8859QZR(s as string) as string", {"caf\xC3\xA9: 5 \xE2\x82\xAC"}},
             {"DecodingFromCP1252QZR(s as string) as string", {"hex:636166E93A20352080"}},
             {"DetectUnicodeMarkersQZR(s as string) as integer", {"hex:FFFE4100"}},
             {"GetUnicodeMarkersQZR(kind as integer) as string", {"1"}},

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
        {"PixelMemoryPlugin", {}, PixelMemoryRoundTrip},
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

void PrintBytes(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) std::printf("%s%02X", i == 0 ? "" : " ", bytes[i] & 0xFF);
    std::printf("\n");
}

void PrintColors(const std::vector<std::uint32_t>& colors) {
    for (std::size_t i = 0; i < colors.size(); ++i) std::printf("%s%06X", i == 0 ? "" : " ", colors[i] & 0xFFFFFF);
    std::printf("\n");
}

// A 4 x 2 picture packed into a memory block as RGB bytes, and a new picture rebuilt from the block.
bool PixelMemoryRoundTrip(testhost::SimHost& host) {
    constexpr char kPack[] = "CopyRGBtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
    constexpr char kRebuild[] =
        "MemoryblockRGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) "
        "as picture";
    const std::vector<std::uint32_t> colors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                               0x102030, 0x405060, 0x708090, 0x000000};
    testhost::PictureSpec spec;
    spec.width = 4;
    spec.height = 2;
    void* picture = host.NewPicture(spec, colors);
    void* block = host.NewMemoryBlock(std::string(24, '\0'));
    std::printf("  a picture packed into a memory block and rebuilt from it:\n    picture 4 x 2: ");
    PrintColors(host.Pixels(picture));
    std::printf("  Picture.%s\n", kPack);
    const testhost::CallResult packed =
        host.CallMethod("Picture", testhost::Arg::Object(picture), kPack, {testhost::Arg::Object(block), 0});
    PrintResult(host, packed, "    ");
    std::printf("    block: ");
    PrintBytes(host.MemoryBlockBytes(block));
    std::printf("  %s\n", kRebuild);
    const testhost::CallResult rebuilt = host.Call(kRebuild, {testhost::Arg::Object(block), 0, 4, 2});
    PrintResult(host, rebuilt, "    ");
    const bool same = rebuilt.object != nullptr && host.Pixels(rebuilt.object) == colors;
    if (rebuilt.object != nullptr) {
        std::printf("    rebuilt: ");
        PrintColors(host.Pixels(rebuilt.object));
    }
    std::printf("    %s\n", same ? "the same pixels" : "NOT the same pixels");
    host.ReleaseTestReferences();
    return packed.clean && packed.boolean && rebuilt.clean && same;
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
        if (plugin.story != nullptr) allClean = plugin.story(host) && allClean;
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
