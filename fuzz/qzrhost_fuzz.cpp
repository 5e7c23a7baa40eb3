// qzrhost's reading of what a person gives it, on arbitrary input: an argument's text for each parameter
// type (file: and png: arguments naming a file of the input's bytes), a method's name and arguments
// chosen among ComposerPlugin's overloads, and PNG bytes decoded. Each either gives its value or a
// one-line error; none crashes, and every object an argument made is released with the tool's
// references.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_arguments.h"
#include "qzrhost/console.h"
#include "qzrhost/method_choice.h"
#include "qzrhost/png_file.h"
#include "tests/qzrhost/png_writer.h"

namespace fuzz {
namespace {

using testhost::ValueType;

constexpr ValueType kTypes[] = {ValueType::String,  ValueType::Integer,     ValueType::Color,       ValueType::Boolean,
                                ValueType::Picture, ValueType::MemoryBlock, ValueType::IntegerArray};

// An error is one line: the tool prints it after "qzrhost: " and a person reads it as one. Whatever the
// input held, no control byte (a line break, a carriage return) is in it.
void ExpectOneLine(std::string_view error, const char* what) {
    const bool control =
        std::any_of(error.begin(), error.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (error.empty() || control) Fail(std::string(what) + ": not a one-line error", error);
}

// Generated arguments asking for more than a few MiB are legitimate and slow (the tool makes up to
// 1 GiB), and larger than the limits they are refused at once: a generated size (a count with k and M
// applied, or a picture's width times its height) between 4 Mi and 2 Gi is left out, so that every case
// runs in milliseconds.
bool LargeButLegitimate(const std::string& text) {
    constexpr double kFast = double(1 << 22), kRefused = 2147483648.0;
    std::string_view size;
    for (const std::string_view prefix : {"text:", "bytes:", "block:", "ramp:", "picture:"}) {
        if (text.starts_with(prefix)) size = std::string_view(text).substr(prefix.size());
    }
    size = size.substr(0, size.find(':'));  // a picture's colours follow its size
    // A size's count, or a picture's width and height (its depth, third, sets no count of pixels).
    double product = 1;
    int numbers = 0;
    bool any = false;
    for (std::size_t i = 0; i < size.size() && numbers < 2; ++numbers) {
        while (i < size.size() && (size[i] < '0' || size[i] > '9')) ++i;
        if (i == size.size()) break;
        double value = 0;
        while (i < size.size() && size[i] >= '0' && size[i] <= '9') value = value * 10 + (size[i++] - '0');
        if (i < size.size() && (size[i] == 'k' || size[i] == 'K')) value *= 1024;
        if (i < size.size() && size[i] == 'M') value *= 1048576;
        product *= value;
        any = true;
    }
    return any && product > kFast && product <= kRefused;
}

// The file the input's path arguments name, rewritten for each case.
const std::string& InputFile() {
    static const std::string path = [] {
        char name[] = "/tmp/qzrhost-fuzz-XXXXXX";
        const int file = mkstemp(name);
        if (file < 0) Fail("cannot make the input file");
        close(file);
        std::atexit([] { std::remove(InputFile().c_str()); });
        return std::string(name);
    }();
    return path;
}

void WriteInputFile(const std::string& bytes) {
    std::FILE* file = std::fopen(InputFile().c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        Fail("cannot write the input file");
    }
}

// A PNG's header claims its size before any pixel: a claim of more than 1 Mi pixels makes the codec
// allocate for it before it finds the data short, a slow legitimate case left out.
bool ClaimsManyPixels(const std::string& bytes) {
    if (bytes.size() < 24) return false;
    const auto word = [&](std::size_t at) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return word(16) * word(20) > (1u << 20);
}

void DecodePngBytes(const std::string& bytes) {
    if (ClaimsManyPixels(bytes)) return;
    qzrhost::RgbImage image;
    std::string error;
    if (!qzrhost::DecodePng(bytes, image, &error)) {
        ExpectOneLine(error, "DecodePng");
        return;
    }
    if (image.width <= 0 || image.height <= 0 ||
        image.colors.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        Fail("DecodePng: a picture whose colours do not fill its size");
    }
    for (const std::uint32_t colour : image.colors) {
        if (colour > 0xFFFFFF) Fail("DecodePng: a colour with a fourth byte");
    }
}

// One argument's text for a parameter of one type. The form byte puts a path to the input file after
// one of the prefixes that read a file, or leaves the text as it is.
void ParseOneArgument(testhost::SimHost& host, FuzzInput& input) {
    const ValueType type = kTypes[input.Below(std::size(kTypes))];
    static constexpr const char* kFilePrefixes[] = {"file:", "png:", "png24:", "png16:", "png8:"};
    const std::uint8_t form = input.Byte();
    std::string text = input.Bytes();
    if (LargeButLegitimate(text)) return;
    if (form % 4 == 0) {
        text = std::string(kFilePrefixes[form / 4 % std::size(kFilePrefixes)]) + InputFile();
        const std::string contents = input.Rest();
        if (text.starts_with("png") && ClaimsManyPixels(contents)) return;
        WriteInputFile(contents);
    }
    std::string error;
    if (!qzrhost::ParseArgument(host, type, text, &error)) ExpectOneLine(error, "ParseArgument");
    host.ReleaseTestReferences();
    if (host.LiveObjectCount() != 0) Fail("ParseArgument left objects alive", host.DescribeLiveObjects());
}

// A name (or a declaration) and up to 14 argument texts: one method chosen, or an error that names the
// candidates on the lines after its first.
void ChooseOneMethod(testhost::SimHost& host, FuzzInput& input) {
    static constexpr const char* kNames[] = {"Picture.Combine",  "PictureCombine", "combine", "Picture.CopyPixelFast",
                                             "copypixelfastqzr", "Picture.",       "",        "QZR"};
    const std::uint8_t how = input.Byte();
    const std::string name = how % 2 == 0 ? kNames[how / 2 % std::size(kNames)] : input.Bytes();
    std::vector<std::string> arguments(input.Below(15));
    for (std::string& argument : arguments) argument = input.Bytes();
    const qzrhost::MethodChoice choice = qzrhost::ChooseMethod(host, name, arguments);
    // The candidates follow on lines of their own, after the error's first.
    if (choice.method == nullptr)
        ExpectOneLine(std::string_view(choice.error).substr(0, choice.error.find('\n')), "ChooseMethod");
}

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    // PNG files of several kinds, whole and cut.
    const std::vector<std::uint32_t> samples = {0x1122, 0x3344, 0x5566, 0xFFFF, 0, 0x8000, 1, 2, 3, 4, 5, 6};
    for (const qzrhost_test::PngKind kind :
         {qzrhost_test::PngKind{2, 16, false}, qzrhost_test::PngKind{0, 8, true}, qzrhost_test::PngKind{6, 8, false}}) {
        std::vector<std::uint32_t> scaled;
        for (const std::uint32_t sample : samples) scaled.push_back(kind.bitDepth == 16 ? sample : sample >> 8);
        const int perPixel = qzrhost_test::SamplesPerPixel(kind.colourType);
        const std::string png =
            qzrhost_test::WritePngBytes(kind, static_cast<int>(scaled.size()) / perPixel, 1, scaled);
        SeedWriter whole;
        whole.Byte(0);
        whole.Rest(png);
        seeds.push_back(whole.bytes());
        SeedWriter cut;
        cut.Byte(0);
        cut.Rest(png.substr(0, png.size() - 20));
        seeds.push_back(cut.bytes());
        // The same as a png: argument's file.
        SeedWriter argument;
        argument.Byte(1);
        argument.Byte(4);  // a picture
        argument.Byte(4);  // png:
        argument.Bytes("");
        argument.Rest(png);
        seeds.push_back(argument.bytes());
    }
    // Argument texts of every form, each for the type it is written for.
    const std::pair<std::uint8_t, const char*> texts[] = {
        {0, "utf16:caf\xC3\xA9"},
        {0, "text:64"},
        {0, "bytes:2k"},
        {0, "hex:41424"},
        {0, "text:5000M"},
        {1, "0x7FFFFFFF"},
        {1, "-2147483649"},
        {2, "#FF8000"},
        {2, "&hFFFFFF"},
        {3, "true"},
        {4, "picture:3x2x16:FF0000,00FF00"},
        {4, "picture:100000x100000"},
        {5, "block:2047M"},
        {5, "hex:00FF"},
        {6, "array:1,-2,3"},
        {6, "ramp:20M"},
        {3, "word:0x100"},
        {4, "png:"},
    };
    for (const auto& [type, text] : texts) {
        SeedWriter seed;
        seed.Byte(1);
        seed.Byte(type);
        seed.Byte(1);  // the text as it is
        seed.Bytes(text, true);
        seeds.push_back(seed.bytes());
    }
    SeedWriter file;
    file.Byte(1);
    file.Byte(6);  // an integer array
    file.Byte(0);  // file:
    file.Bytes("");
    file.Rest("1, 2\n-3\t0x10 x");
    seeds.push_back(file.bytes());
    // Methods by name, with arguments that fit one overload, several, or none.
    const std::vector<std::vector<std::string>> calls = {
        {"picture:2x2", "picture:2x2", "nil", "0", "0", "0", "0", "2", "2", "true", "#FF8000", "0"},
        {"picture:2x2", "picture:1x1", "0", "0", "0", "0", "1", "1"},
        {"picture:2x2", "picture:2x2", "nil", "0", "0", "0", "0", "2", "2"},
    };
    for (std::size_t name = 0; name < calls.size(); ++name) {
        SeedWriter seed;
        seed.Byte(2);
        seed.Byte(static_cast<std::uint8_t>(2 * name));
        seed.Byte(static_cast<std::uint8_t>(calls[name].size()));
        for (const std::string& argument : calls[name]) seed.Bytes(argument);
        seeds.push_back(seed.bytes());
    }
    return seeds;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSeedsIfAsked(fuzz::Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testhost::SimHost& host = fuzz::HostWith("ComposerPlugin");
    fuzz::FuzzInput input(data, size);
    switch (input.Below(3)) {
        case 0: fuzz::DecodePngBytes(input.Rest()); break;
        case 1: fuzz::ParseOneArgument(host, input); break;
        default: fuzz::ChooseOneMethod(host, input); break;
    }
    return 0;
}
