// qzrhost end to end: the built tool run as a child process on files this test makes, and its exit
// status, output and PNG results checked. The environment names the tool (QZRHOST), this folder's
// fixtures (QZRHOST_TEST_FILES) and a folder for what the calls write (QZRHOST_TEST_OUT).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qzrhost/png_file.h"
#include "tests/qzrhost/png_writer.h"
#include "tests/support/tool_run.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string ReadText(const std::string& path) {
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

using qzrtest::LocalPath;

#if defined(_WIN32)
constexpr const char* kLibrarySuffix = ".dll";
#else
constexpr const char* kLibrarySuffix = ".so";
#endif
using qzrtest::ToolRun;

// Runs the tool with `arguments`, its output and errors into files beside the test's other files.
ToolRun RunTool(const std::vector<std::string>& arguments) {
    static int runs = 0;
    return qzrtest::RunProgram(LocalPath(Environment("QZRHOST")), arguments,
                               LocalPath(Environment("QZRHOST_TEST_OUT")) + "/run" + std::to_string(++runs));
}

class QzrhostTool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(Environment("QZRHOST").empty()) << "QZRHOST names the tool";
        std::filesystem::create_directories(std::filesystem::u8path(out_));
    }
    std::string Out(const std::string& name) const { return out_ + "/" + name; }
    const std::string files_ = LocalPath(Environment("QZRHOST_TEST_FILES"));
    const std::string out_ = LocalPath(Environment("QZRHOST_TEST_OUT"));
};

// An error is one line on stderr, beginning with the tool's name, followed only by candidates.
void ExpectError(const ToolRun& run, const std::string& words) {
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.err.starts_with("qzrhost: ")) << run.err;
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    EXPECT_NE(firstLine.find(words), std::string::npos) << run.err;
    std::size_t line = run.err.find('\n');
    while (line != std::string::npos && line + 1 < run.err.size()) {
        EXPECT_EQ(run.err.substr(line + 1, 2), "  ") << "after the error only indented candidates:\n" << run.err;
        line = run.err.find('\n', line + 1);
    }
}

TEST_F(QzrhostTool, CallsAMethodByItsNameInAnyForm) {
    // Lower case, no suffix; the text reaches the method as UTF-8, also through Windows' command line.
    const ToolRun hex = RunTool({"call", "TextToolsPlugin", "encodingtohex", "caf\xC3\xA9 \xF0\x9F\x98\x80"});
    EXPECT_EQ(hex.status, 0) << hex.err;
    EXPECT_NE(hex.out.find("EncodingToHexQZR(s as string) as string"), std::string::npos) << hex.out;
    EXPECT_NE(hex.out.find("-> string \"636166C3A920F09F9880\""), std::string::npos) << hex.out;
    // The overload by the number of arguments, and a default filled in.
    const ToolRun url = RunTool({"call", "TextToolsPlugin", "DecodingFromURLQZR", "a+b%21", "1"});
    EXPECT_EQ(url.status, 0) << url.err;
    EXPECT_NE(url.out.find("DecodingFromURLQZR(s as string, options as integer) as string"), std::string::npos);
    EXPECT_NE(url.out.find("-> string \"a b!\""), std::string::npos) << url.out;
    const ToolRun replaced = RunTool({"call", "TextToolsPlugin", "ReplaceNonPrintableCharacters", "hex:410942"});
    EXPECT_NE(replaced.out.find("-> string \"A.B\""), std::string::npos) << replaced.out;
    // The full declaration, as before.
    const ToolRun declared =
        RunTool({"call", "TextToolsPlugin", "StrCompBytesQZR(a as string, b as string) as integer", "b", "a"});
    EXPECT_EQ(declared.status, 0) << declared.err;
    EXPECT_NE(declared.out.find("-> integer 1"), std::string::npos) << declared.out;
}

TEST_F(QzrhostTool, AmbiguousOrUnknownNamesListTheCandidates) {
    // A colour for one parameter and an integer for the other fit the As Integer and As color
    // overloads equally well.
    const ToolRun tie = RunTool({"call", "ComposerPlugin", "PictureCombine", "picture:2x2", "picture:2x2", "nil", "0",
                                 "0", "0", "0", "2", "2", "true", "#FF8000", "0"});
    ExpectError(tie, "PictureCombineQZR is ambiguous");
    EXPECT_NE(tie.err.find("ForeColour As Integer, MaskColour As Integer) as boolean"), std::string::npos) << tie.err;
    EXPECT_NE(tie.err.find("ForeColour As color, MaskColour As color) as boolean"), std::string::npos) << tie.err;
    // Both colours given as colours: the As color overload.
    const ToolRun colours = RunTool({"call", "ComposerPlugin", "PictureCombine", "picture:2x2", "picture:2x2", "nil",
                                     "0", "0", "0", "0", "2", "2", "true", "#FF8000", "#000000"});
    EXPECT_EQ(colours.status, 0) << colours.err;
    EXPECT_NE(colours.out.find("ForeColour As color, MaskColour As color) as boolean"), std::string::npos);
    // A name no overload of which takes the arguments, and a name nothing has.
    const ToolRun none = RunTool({"call", "ComposerPlugin", "picture.combine", "picture:2x2"});
    ExpectError(none, "Picture.CombineQZR has 5 overloads and none takes these 1 argument");
    // A class method's count takes in the picture it is called on, which no declaration lists: nine
    // arguments, which the eight parameters of none fit, say so.
    const ToolRun nine = RunTool({"call", "ComposerPlugin", "picture.combine", "picture:2x2", "picture:2x2", "nil", "0",
                                  "0", "0", "0", "2", "2"});
    ExpectError(nine, "none takes these 9 arguments (the first is the picture the method is called on, and counts)");
    const ToolRun unknown = RunTool({"call", "TextToolsPlugin", "URLcoding"});
    ExpectError(unknown, "no method is named URLcoding");
    const ToolRun similar = RunTool({"call", "TextToolsPlugin", "url"});
    ExpectError(similar, "no method is named url; methods whose names hold it");
    EXPECT_NE(similar.err.find("\n  DecodingFromURLQZR(s as string) as string\n"), std::string::npos) << similar.err;
}

// 0xRRGGBB of a 4 x 2 picture, row by row.
using Colours = std::vector<std::uint32_t>;

std::uint32_t Channel(std::uint32_t colour, int shift) { return colour >> shift & 0xFF; }

TEST_F(QzrhostTool, CombinesPicturesFromPngFilesAndWritesThePixelsItMade) {
    // The destination and the image written by this test; the mask a PNG made elsewhere (RGBA, alpha
    // that must not matter), so the reading is checked against colours known apart from this codec.
    const Colours destination = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xFFFFFF, 0x000000, 0x336699, 0xC08040};
    const Colours image = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456, 0xFEDCBA, 0x00FFFF, 0xFF00FF};
    const Colours mask = {0xFFFFFF, 0x000000, 0xFF0080, 0x804020, 0x00FF00, 0x0A141E, 0xC86432, 0xFFFF00};
    std::string error;
    ASSERT_TRUE(qzrhost::WritePng(Out("destination.png"), {4, 2, destination}, &error)) << error;
    ASSERT_TRUE(qzrhost::WritePng(Out("image.png"), {4, 2, image}, &error)) << error;
    std::filesystem::remove_all(std::filesystem::u8path(Out("combined")));
    const ToolRun run = RunTool({"call", "ComposerPlugin", "Picture.CombineQZR", "png24:" + Out("destination.png"),
                                 "png:" + Out("image.png"), "png:" + files_ + "/mask-4x2-rgba.png", "0", "0", "0", "0",
                                 "4", "2", "false", "--out", Out("combined")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Only the destination changed: no file for the image or the mask, no result picture.
    EXPECT_NE(run.out.find("wrote " + Out("combined") + "/arg1.png"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(Out("combined/arg2.png"))));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(Out("combined/result.png"))));
    qzrhost::RgbImage combined;
    ASSERT_TRUE(qzrhost::ReadPng(Out("combined/arg1.png"), combined, &error)) << error;
    ASSERT_EQ(combined.width, 4);
    ASSERT_EQ(combined.height, 2);
    for (std::size_t i = 0; i < destination.size(); ++i) {
        std::uint32_t expected = 0;
        for (const int shift : {0, 8, 16}) {
            const std::uint32_t m = Channel(mask[i], shift), d = Channel(destination[i], shift),
                                c = Channel(image[i], shift);
            expected |= (m * d + (255 - m) * c) / 255 << shift;
        }
        EXPECT_EQ(combined.colors[i], expected) << "pixel " << i % 4 << ", " << i / 4;
    }

    // A picture result and a changed memory block, both written by --out and read back.
    std::filesystem::remove_all(std::filesystem::u8path(Out("packed")));
    const ToolRun pack = RunTool({"call", "PixelMemoryPlugin", "picture.copyrgbtomemoryblock",
                                  "png:" + Out("image.png"), "block:24", "0", "--out", Out("packed")});
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    const std::string bytes = ReadText(Out("packed/arg2.bin"));
    ASSERT_EQ(bytes.size(), 24u);
    for (std::size_t i = 0; i < image.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(bytes[i * 3]), Channel(image[i], 16)) << "red of pixel " << i;
        EXPECT_EQ(static_cast<unsigned char>(bytes[i * 3 + 2]), Channel(image[i], 0)) << "blue of pixel " << i;
    }
    const ToolRun rebuild = RunTool({"call", "PixelMemoryPlugin", "MemoryblockBGRtoPicture",
                                     "file:" + Out("packed/arg2.bin"), "0", "4", "2", "--out", Out("packed")});
    ASSERT_EQ(rebuild.status, 0) << rebuild.out << rebuild.err;
    qzrhost::RgbImage swapped;
    ASSERT_TRUE(qzrhost::ReadPng(Out("packed/result.png"), swapped, &error)) << error;
    for (std::size_t i = 0; i < image.size(); ++i) {
        const std::uint32_t expected = Channel(image[i], 0) << 16 | (image[i] & 0x00FF00) | Channel(image[i], 16);
        EXPECT_EQ(swapped.colors.at(i), expected) << "pixel " << i;
    }
}

// The tool's blocks are sized: a call that would reach past one gets the method's failure result, as a
// result and not an error, in place of reading or writing whatever follows the block.
TEST_F(QzrhostTool, CallsThatReachPastABlockGiveTheFailureResult) {
    const std::vector<std::string> cases[] = {
        {"call", "PixelMemoryPlugin", "MemoryblockRGBtoPicture", "block:100", "0", "64", "48"},
        {"call", "PixelMemoryPlugin", "MemoryblockRGBtoPicture", "hex:112233", "0", "2", "2"},
        {"call", "PixelMemoryPlugin", "Picture.CopyBGRAtoMemoryblock", "picture:4x4", "block:63", "0", "255"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments[3] + " " + arguments[4]);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_TRUE(run.out.find(arguments[2].starts_with("Picture.") ? "-> boolean false" : "-> picture nil") !=
                    std::string::npos)
            << run.out << run.err;
    }
    const ToolRun inside =
        RunTool({"call", "PixelMemoryPlugin", "MemoryblockRGBtoPicture", "hex:112233", "0", "1", "1"});
    EXPECT_EQ(inside.status, 0) << inside.err;
    EXPECT_NE(inside.out.find("-> picture 1x1x32:112233"), std::string::npos) << inside.out;
}

TEST_F(QzrhostTool, ErrorsAreOneLineAndTheExitStatusIsNotZero) {
    {
        std::ofstream garbage(std::filesystem::u8path(Out("not-a.png")), std::ios::binary);
        garbage << "GIF89a, not a PNG at all";
    }
    const std::string copy = "Picture.CopyPixelFast";
    struct Case {
        std::vector<std::string> arguments;
        std::string words;  // in the error's first line
    };
    const Case cases[] = {
        {{"call", Out("NoSuchPlugin.so"), "x"}, "NoSuchPlugin"},
        {{"call", "ComposerPlugin", "NoSuchMethod"}, "no method is named NoSuchMethod"},
        {{"call", "ComposerPlugin", copy, "picture:2x2", "picture:1x1", "0", "0", "0", "0", "1"},
         "argument 8 (Height as integer) is missing"},
        {{"call", "ComposerPlugin", copy, "picture:2x2", "picture:1x1", "0", "0", "0", "0", "1", "high"},
         "argument 8 (Height as integer): an integer is a number (12, -3, 0x1F), not 'high'"},
        {{"call", "TextToolsPlugin", "EncodingToHex", "a", "b"},
         "EncodingToHexQZR(s as string) as string takes 1 argument, not 2"},
        {{"call", "ComposerPlugin", copy, "picture:2x2", "picture:1x1", "0", "0", "0", "0", "1", "1", "1"},
         "takes 8 arguments (the first is the picture the method is called on, and counts), not 9"},
        {{"list", files_ + "/mask-4x2-rgba.png"}, "cannot load " + files_ + "/mask-4x2-rgba.png"},
        // A line break in what is quoted back stays escaped: the error is still one line.
        {{"call", "ComposerPlugin", copy, "picture:2x2", "picture:1x1", "0", "0", "0", "0", "1", "hi\ngh"},
         "argument 8 (Height as integer): an integer is a number (12, -3, 0x1F), not 'hi\\x0Agh'"},
        {{"call", "ComposerPlugin", copy, "picture:2x2", "png:" + Out("not-a.png"), "0", "0", "0", "0", "1", "1"},
         "argument 2 (Source as picture): cannot read the PNG file " + Out("not-a.png") + ": not a PNG file"},
        {{"call", "ComposerPlugin", copy, "picture:2x2", "png:" + Out("missing.png"), "0", "0", "0", "0", "1", "1"},
         "argument 2 (Source as picture): cannot read the PNG file " + Out("missing.png")},
        {{"call", "PixelMemoryPlugin", "MemoryblockRGBtoPicture", "file:" + Out("missing.bin"), "0", "1", "1"},
         "argument 1 (source as memoryblock): cannot read the file " + Out("missing.bin") + ": no such file"},
        {{"call", "PixelMemoryPlugin", "MemoryblockRGBtoPicture", "file:" + out_, "0", "1", "1"},
         "argument 1 (source as memoryblock): cannot read the file " + out_ + ": it is a folder, not a file"},
        {{"call", Out("NoSuchPlugin.dll"), "x"}, "no such library: " + Out("NoSuchPlugin.dll")},
        // A misspelt name of this build's libraries: the names it has.
        {{"list", "TextTools"}, "TextTools" + std::string(kLibrarySuffix) + "; this build's are ComposerPlugin, "},
        {{"frobnicate"}, "there is no command 'frobnicate'; the commands are list, call, help"},
        {{"compare", Out("no-such-folder-1"), Out("no-such-folder-2")},
         "cannot read the folder " + Out("no-such-folder-1")},
        {{"call", "TextToolsPlugin"}, "call does not take these arguments; it is used as: qzrhost call <plugin>"},
        {{"time", "--stack", "5", "TextToolsPlugin", "EncodingToHex", "x"}, "--stack is 4 or 16, not '5'"},
        {{"time", "TextToolsPlugin", "EncodingToHex", "x", "--seconds", "1"},
         "--seconds goes before the library: qzrhost time [--seconds S]"},
        // Limits: the one that was passed, stated.
        {{"call", "TextToolsPlugin", "EncodingToHex", "text:5000M"},
         "argument 1 (s as string): text:5000M is more than the 1024M (1073741824 bytes) the tool generates"},
        {{"call", "TextToolsPlugin", "EncodingToHex", "bytes:99999999999999999999999k"},
         "bytes:99999999999999999999999k is more than the 1024M (1073741824 bytes)"},
        {{"call", "TextToolsPlugin", "EncodingToHex", "text:12q"}, "text:12q has no size: a size is a count"},
        {{"call", "PixelMemoryPlugin", "MemoryblockRGBtoPicture", "block:2047M", "0", "1", "1"},
         "block:2047M is more than the 1024M (1073741824 bytes) the tool generates"},
        {{"call", "ComposerPlugin", copy, "picture:100000x100000", "picture:1x1", "0", "0", "0", "0", "1", "1"},
         "picture:100000x100000 has 10000000000 pixels, more than the 268435456 the tool makes"},
        {{"call", "ComposerPlugin", copy, "picture:99999999999x1", "picture:1x1", "0", "0", "0", "0", "1", "1"},
         "a picture is picture:WIDTHxHEIGHT or picture:WIDTHxHEIGHTxDEPTH"},
        {{"call", "ComposerPlugin", "PictureCombine", "picture:1x1", "picture:1x1", "nil", "0", "0", "0", "0", "1", "1",
          "true", "#FF80"},
         "argument 11 '#FF80' fits none of the 2 overloads that take 11 arguments"},
        {{"help", "--reference", files_ + "/reference", "NoSuchMethod"}, "has no entry for NoSuchMethod"},
        {{"help", "--reference", files_ + "/reference", "call"}, "`qzrhost help` alone shows the commands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const ToolRun run = RunTool(c.arguments);
        ExpectError(run, c.words);
        if (c.words.find("no method") == std::string::npos && c.words.find("overloads") == std::string::npos) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line:\n" << run.err;
        }
    }
}

TEST_F(QzrhostTool, HelpPrintsTheMethodsReferenceEntry) {
    const std::string reference = files_ + "/reference";
    // A class method by its name in any form; the entry runs to the next heading of level 3 or less,
    // past a level-4 heading and past a fence holding what looks like a heading.
    for (const std::string name : {"Picture.CopyPixelFastQZR", "picture.copypixelfast", "CopyPixelFast"}) {
        SCOPED_TRACE(name);
        const ToolRun run = RunTool({"help", "--reference", reference, name});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with("ComposerPlugin.md:\n### Picture.CopyPixelFastQZR\n")) << run.out;
        EXPECT_NE(run.out.find("```declaration\nCopyPixelFastQZR(Source As Picture, DestX As Integer"),
                  std::string::npos);
        EXPECT_NE(run.out.find("#### Failure\n\nReturns false when nothing is left after clipping.\n"),
                  std::string::npos);
        EXPECT_EQ(run.out.find("The global form"), std::string::npos) << run.out;
    }
    const ToolRun global = RunTool({"help", "--reference", reference, "PictureCopyPixelFast"});
    EXPECT_EQ(global.status, 0) << global.err;
    EXPECT_NE(global.out.find("The global form"), std::string::npos) << global.out;
    EXPECT_EQ(global.out.find("Another section"), std::string::npos) << global.out;
    const ToolRun usage = RunTool({"help"});
    EXPECT_EQ(usage.status, 0);
    EXPECT_NE(usage.out.find("qzrhost call <plugin> <name or declaration>"), std::string::npos) << usage.out;
}

// What a call changed is shown after it: a string cleared in place, a picture (as a digest when it has
// more than 16 pixels) that same:1 made both source and destination; same:N names an earlier argument
// of the same type only.
TEST_F(QzrhostTool, ShowsEveryArgumentTheCallChangedAfterTheCall) {
    const ToolRun cleared = RunTool({"call", "TextToolsPlugin", "ClearStringContent", "raw:abc"});
    ASSERT_EQ(cleared.status, 0) << cleared.err;
    EXPECT_NE(cleared.out.find("  s (argument 1) after the call = \"\\x00\\x00\\x00\" hex 000000"), std::string::npos)
        << cleared.out;

    const ToolRun shifted =
        RunTool({"call", "ComposerPlugin", "Picture.CopyPixelFast", "picture:4x1:FF0000,00FF00,0000FF,FFFFFF", "same:1",
                 "1", "0", "0", "0", "3", "1"});
    ASSERT_EQ(shifted.status, 0) << shifted.err;
    EXPECT_NE(shifted.out.find("  Self (argument 1) after the call = 4x1x32:FF0000 FF0000 00FF00 0000FF\n"),
              std::string::npos)
        << shifted.out;

    // 5 x 4 pixels: size, corners and checksum; a picture that differs in one pixel has another checksum.
    const auto digest = [&](const std::string& colours) {
        const ToolRun run = RunTool({"call", "ComposerPlugin", "Picture.CopyPixelFast", "picture:5x4:" + colours,
                                     "same:1", "1", "0", "0", "0", "1", "1"});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::size_t at = run.out.find("Self (argument 1) after the call = ");
        return at == std::string::npos ? std::string() : run.out.substr(at, run.out.find('\n', at) - at);
    };
    const std::string plain = digest("102030,405060");
    EXPECT_NE(plain.find("= 5x4x32: (0,0) 102030 (4,0) 405060 (0,3) 405060 (4,3) 405060, checksum "), std::string::npos)
        << plain;
    const std::string other = digest("102030,405060,405060,405060,405060,405060,405061,405060");
    EXPECT_NE(plain.substr(plain.find("checksum")), other.substr(other.find("checksum"))) << plain << "\n" << other;

    for (const char* wrong : {"same:2", "same:0", "same:x"}) {
        ExpectError(RunTool({"call", "ComposerPlugin", "Picture.CopyPixelFast", "picture:2x1", wrong, "0", "0", "0",
                             "0", "1", "1"}),
                    "same:N names an earlier argument");
    }
    ExpectError(RunTool({"call", "ComposerPlugin", "Picture.CopyPixelFast", "picture:2x1", "same:1", "same:1", "0", "0",
                         "0", "1", "1"}),
                "argument 1 is");
}

// Writes `bytes` to the file at `path`, replacing it.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    file << bytes;
}

// The colours the tool read from a PNG file: the picture's RGB bytes, copied into a memory block by
// PixelMemoryPlugin and written by --out.
std::vector<std::uint32_t> ColoursAsRead(const ToolRun& run, const std::string& block, std::size_t pixels) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string bytes = ReadText(block);
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < bytes.size() && colours.size() < pixels; i += 3) {
        colours.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                          static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]));
    }
    return colours;
}

// Every kind of PNG is read the way a viewer shows it, alike in both builds (libpng natively, Windows'
// codecs under Wine): a 16-bit sample by its high byte (not converted as linear light), a palette's
// entries, grey as three equal channels (low bit depths scaled to 0-255), alpha left out, interlaced
// files as their pixels. The samples differ from pixel to pixel and between the high and low bytes.
TEST_F(QzrhostTool, ReadsEveryKindOfPngAsAViewerShowsIt) {
    using qzrhost_test::PngKind;
    struct Case {
        const char* name;
        PngKind kind;
        int width, height;
        std::vector<std::uint32_t> samples;   // given, or made from the position when empty
        std::vector<std::uint32_t> expected;  // given, or worked out from the samples when empty
    };
    const std::vector<std::uint32_t> palette = {0x102030, 0xFFEEDD, 0x00FF7F, 0x808080, 0x7F0001, 0x0000FF,
                                                0xABCDEF, 0x000000, 0x13579B, 0xFEDCBA, 0x2468AC, 0xC0FFEE,
                                                0x111111, 0xEEEEEE, 0x5A5A5A, 0xA5A5A5};
    const Case cases[] = {
        // The values of the report: 16-bit RGB 1122 3344 5566 and 16-bit grey 40000.
        {"16-bit RGB as reported", {2, 16, false}, 1, 1, {0x1122, 0x3344, 0x5566}, {0x113355}},
        {"16-bit grey as reported", {0, 16, false}, 1, 1, {40000}, {0x9C9C9C}},
        {"8-bit RGB", {2, 8, false}, 5, 3, {}, {}},
        {"16-bit RGB", {2, 16, false}, 5, 3, {}, {}},
        {"8-bit RGBA", {6, 8, false}, 5, 3, {}, {}},
        {"16-bit RGBA", {6, 16, false}, 5, 3, {}, {}},
        {"8-bit grey", {0, 8, false}, 5, 3, {}, {}},
        {"16-bit grey", {0, 16, false}, 5, 3, {}, {}},
        {"2-bit grey", {0, 2, false}, 5, 3, {}, {}},
        {"8-bit grey and alpha", {4, 8, false}, 5, 3, {}, {}},
        {"16-bit grey and alpha", {4, 16, false}, 5, 3, {}, {}},
        {"8-bit palette", {3, 8, false}, 5, 3, {}, {}},
        {"4-bit palette", {3, 4, false}, 5, 3, {}, {}},
        // 9 x 9: every pass of seven, the last ones with a partial row and column.
        {"interlaced 8-bit RGB", {2, 8, true}, 9, 9, {}, {}},
        {"interlaced 16-bit RGBA", {6, 16, true}, 9, 9, {}, {}},
        {"interlaced 16-bit grey", {0, 16, true}, 9, 9, {}, {}},
        {"interlaced 4-bit palette", {3, 4, true}, 9, 9, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int perPixel = qzrhost_test::SamplesPerPixel(c.kind.colourType);
        const std::size_t pixels = static_cast<std::size_t>(c.width) * c.height;
        std::vector<std::uint32_t> samples = c.samples;
        const std::uint32_t top = (1u << c.kind.bitDepth) - 1;
        for (std::size_t i = 0; samples.size() < pixels * perPixel; ++i) {
            const std::uint32_t mixed = static_cast<std::uint32_t>((i + 1) * 2654435761u) >> 7;
            samples.push_back(c.kind.colourType == 3 ? mixed % palette.size() : mixed & top);
        }
        std::vector<std::uint32_t> expected = c.expected;
        for (std::size_t p = 0; c.expected.empty() && p < pixels; ++p) {
            // Each sample as a viewer's 8 bits, then the pixel's colour.
            const auto eight = [&](std::uint32_t value) {
                return c.kind.bitDepth == 16 ? value >> 8 : c.kind.bitDepth == 8 ? value : value * 255 / top;
            };
            const std::uint32_t* pixel = &samples[p * perPixel];
            std::uint32_t colour = 0;
            if (c.kind.colourType == 3) {
                colour = palette[pixel[0]];
            } else if (c.kind.colourType == 0 || c.kind.colourType == 4) {
                colour = eight(pixel[0]) * 0x010101u;
            } else {
                colour = eight(pixel[0]) << 16 | eight(pixel[1]) << 8 | eight(pixel[2]);
            }
            expected.push_back(colour);
        }
        const std::string file = Out("kind.png"), folder = Out("kind");
        WriteFile(file, qzrhost_test::WritePngBytes(c.kind, c.width, c.height, samples,
                                                    c.kind.colourType == 3 ? palette : std::vector<std::uint32_t>{}));
        std::filesystem::remove_all(std::filesystem::u8path(folder));
        const ToolRun run = RunTool({"call", "PixelMemoryPlugin", "Picture.CopyRGBtoMemoryblock", "png:" + file,
                                     "block:" + std::to_string(pixels * 3), "0", "--out", folder});
        EXPECT_EQ(ColoursAsRead(run, folder + "/arg2.bin", pixels), expected);
    }
}

// A file that is not a PNG the tool reads is refused with the reason in words, the same words in both
// builds, whatever each codec would say.
TEST_F(QzrhostTool, RefusesFilesThatAreNoPngItReadsAndSaysWhy) {
    using qzrhost_test::PngChunk;
    const std::vector<std::uint32_t> grey = {0, 64, 128, 255};
    const std::string good = qzrhost_test::WritePngBytes({0, 8, false}, 2, 2, grey);
    const std::size_t iend = good.size() - 12, idat = good.find("IDAT") - 4;
    const std::string signature = good.substr(0, 8), header = good.substr(8, 25);
    std::string header16Palette = qzrhost_test::WritePngBytes({3, 16, false}, 2, 2, grey, {0x000000, 0x404040});
    std::string badChecksum = good;
    badChecksum[idat + 9] ^= 0x01;
    // A header of 100000 x 100000 pixels before the image data of 2 x 2.
    std::string huge = good;
    huge.replace(8, 25, PngChunk("IHDR", std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0\x08\x00\x00\x00\x00", 13)));
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", "", "not a PNG file (it does not begin with the PNG signature)"},
        {"another format", "GIF89a\x01\x00\x01\x00", "not a PNG file"},
        {"cut inside the image data", good.substr(0, idat + 12), "truncated: the file ends inside its IDAT chunk"},
        {"cut before IEND", good.substr(0, iend),
         "truncated: the file ends after " + std::to_string(iend) + " bytes, before its IEND chunk"},
        {"a wrong checksum", badChecksum, "damaged: its IDAT chunk fails its checksum"},
        {"no header first", signature + PngChunk("IEND", ""), "damaged: it does not begin with an IHDR chunk"},
        {"colour type 5", qzrhost_test::WritePngBytes({5, 8, false}, 2, 2, grey),
         "an unsupported kind of PNG: colour type 5 at 8 bits per sample"},
        {"a 16-bit palette", header16Palette, "an unsupported kind of PNG: colour type 3 at 16 bits per sample"},
        {"a palette image without a palette", qzrhost_test::WritePngBytes({3, 8, false}, 2, 2, {0, 0, 0, 0}),
         "damaged: a palette image without its PLTE chunk"},
        {"an unknown critical chunk", signature + header + PngChunk("QZRX", "x") + good.substr(33),
         "an unsupported kind of PNG: it needs a chunk QZRX, which the tool does not read"},
        {"image data that is no zlib stream",
         signature + header + PngChunk("IDAT", "not deflate") + PngChunk("IEND", ""),
         "damaged: its image data cannot be decoded"},
        {"image data too short",
         signature + header + PngChunk("IDAT", qzrhost_test::StoredZlib("\x00\x01")) + PngChunk("IEND", ""),
         "damaged: its image data cannot be decoded"},
        {"more pixels than the tool makes", huge,
         "a picture of 100000 x 100000 = 10000000000 pixels is more than the 268435456 the tool makes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Out("refused.png");
        WriteFile(file, c.bytes);
        const ToolRun run =
            RunTool({"call", "PixelMemoryPlugin", "Picture.CopyRGBtoMemoryblock", "png:" + file, "block:12", "0"});
        ExpectError(run, "argument 1 (Self as picture): cannot read the PNG file " + file + ": " + c.reason);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line:\n" << run.err;
    }
    // The file itself, as for file: arguments.
    for (const auto& [path, reason] :
         {std::pair{Out("missing.png"), "no such file"}, std::pair{out_, "it is a folder, not a file"}}) {
        const ToolRun run =
            RunTool({"call", "PixelMemoryPlugin", "Picture.CopyRGBtoMemoryblock", "png:" + path, "block:12", "0"});
        ExpectError(run, "cannot read the PNG file " + path + ": " + reason);
    }
}

// A long result prints as a line: every part of a string's preview cut after the same 48 bytes, its
// length stated; --full prints it whole and --out writes it whole.
TEST_F(QzrhostTool, LongStringsPrintAsPreviewsWithTheirLengthAndWholeOnlyWhenAsked) {
    std::filesystem::remove_all(std::filesystem::u8path(Out("hex")));
    const ToolRun cut = RunTool({"call", "TextToolsPlugin", "EncodingToHex", "text:1M", "--out", Out("hex")});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_LT(cut.out.size(), 2000u) << "a preview, not the megabytes";
    EXPECT_NE(cut.out.find("... (UTF-8, 1048576 bytes; the first 48 shown, --full shows all)"), std::string::npos)
        << cut.out;
    EXPECT_NE(cut.out.find("... (ASCII, 2097152 bytes; the first 48 shown, --full shows all)"), std::string::npos)
        << cut.out;
    const std::string whole = ReadText(Out("hex/result.txt"));
    ASSERT_EQ(whole.size(), 2097152u);
    // The quoted part of the result's preview is the first 48 bytes of the whole.
    EXPECT_NE(cut.out.find("-> string \"" + whole.substr(0, 48) + "\"... hex "), std::string::npos) << cut.out;

    const ToolRun full = RunTool({"call", "TextToolsPlugin", "EncodingToHex", "text:100", "--full"});
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_NE(full.out.find("(ASCII, 200 bytes)"), std::string::npos) << full.out;
    EXPECT_EQ(full.out.find("..."), std::string::npos) << full.out;
    // A text encoding's characters in UTF-8, cut after 48 characters, not bytes.
    std::string accents;
    for (int i = 0; i < 30; ++i) accents += "\xC3\xA9\xE2\x82\xAC";  // é€, 60 characters
    const ToolRun characters = RunTool({"call", "TextToolsPlugin", "EncodingToHex", "utf16:" + accents});
    ASSERT_EQ(characters.status, 0) << characters.err;
    std::string first48;
    for (int i = 0; i < 24; ++i) first48 += "\xC3\xA9\xE2\x82\xAC";
    EXPECT_NE(characters.out.find("= \"" + first48 + "\"... in UTF-8"), std::string::npos) << characters.out;
}

}  // namespace
