/*
 * Carries out a single method call from the command line and reports it. Call loads the plugin
 * into a SimHost, lets ChooseMethod pick the method, turns each text into an argument, makes the
 * call and prints the result. Each argument is snapshotted as it is built, and WriteOutputs later
 * compares those snapshots with what the host holds after the call, so only changed objects become
 * files. Printing and writing both read objects through the host, which is why
 * ReleaseTestReferences comes after them.
 */
#include "testhost/tool/call_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "testhost/tool/console.h"
#include "testhost/tool/method_choice.h"
#include "testhost/tool/png_file.h"

namespace qzrhost {
namespace {

using testhost::ValueType;

// What an argument held before the call, to tell whether the call changed it.
struct ArgumentBefore {
    // Tells WriteOutputs how to read object: it is looked up in the host only for Picture and
    // MemoryBlock.
    ValueType type = ValueType::None;
    const void* object = nullptr;
    // Filled only for a Picture that is not nil, as bytes is only for such a MemoryBlock; for
    // other arguments both stay empty.
    std::vector<std::uint32_t> pixels;
    std::string bytes;
};

// Copies the contents out of the host, because the call may change the object in place and a
// pointer alone would then show no difference.
ArgumentBefore Snapshot(const testhost::SimHost& host, ValueType type, const testhost::Arg& arg) {
    // The word is taken as a pointer whatever the type, so for an Integer argument of 5 object
    // holds 5. It must not be used as an object before the type has been tested.
    ArgumentBefore before{type, reinterpret_cast<const void*>(arg.word()), {}, {}};
    if (arg.kind() == testhost::Arg::Kind::Nil) before.object = nullptr;
    if (before.object == nullptr) return before;
    if (type == ValueType::Picture) before.pixels = host.Pixels(before.object);
    if (type == ValueType::MemoryBlock) before.bytes = host.MemoryBlockBytes(before.object);
    return before;
}

bool WriteBytes(const std::string& bytes, const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffered bytes, so a failure that shows up only then,
    // such as a full disk, is reported too. A file that never opened also ends up here, since its
    // stream is already in the failed state.
    file.close();
    if (!file) {
        std::fprintf(stderr, "qzrhost: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Writes what the call changed or made into `folder`; false when a file could not be written.
bool WriteOutputs(const testhost::SimHost& host, const std::vector<ArgumentBefore>& before,
                  const testhost::CallResult& result, const std::string& folder) {
    std::error_code failure;
    // The error code is tested and not the return value, which is also false when the folder
    // already exists.
    std::filesystem::create_directories(std::filesystem::u8path(folder), failure);
    if (failure) {
        std::fprintf(stderr, "qzrhost: cannot make the folder %s: %s\n", folder.c_str(), failure.message().c_str());
        return false;
    }
    bool written = true;
    const std::string prefix = folder + "/";
    for (std::size_t i = 0; i < before.size(); ++i) {
        const ArgumentBefore& argument = before[i];
        if (argument.object == nullptr) continue;
        const std::string name = prefix + "arg" + std::to_string(i + 1);
        if (argument.type == ValueType::Picture && host.Pixels(argument.object) != argument.pixels) {
            // The write stands on the left of && so that it still runs after an earlier failure;
            // the other way round, one bad file would stop all later ones.
            written = WritePicturePng(host, argument.object, name + ".png") && written;
            std::printf("  wrote %s.png\n", name.c_str());
        }
        if (argument.type == ValueType::MemoryBlock && host.MemoryBlockBytes(argument.object) != argument.bytes) {
            written = WriteBytes(host.MemoryBlockBytes(argument.object), name + ".bin") && written;
            std::printf("  wrote %s.bin\n", name.c_str());
        }
    }
    // A returned object has no snapshot to compare with, so it is written whenever it is not nil,
    // even if it is also one of the arguments.
    if (result.type == ValueType::Picture && result.object != nullptr) {
        written = WritePicturePng(host, result.object, prefix + "result.png") && written;
        std::printf("  wrote %sresult.png\n", prefix.c_str());
    }
    if (result.type == ValueType::MemoryBlock && result.object != nullptr) {
        written = WriteBytes(host.MemoryBlockBytes(result.object), prefix + "result.bin") && written;
        std::printf("  wrote %sresult.bin\n", prefix.c_str());
    }
    return written;
}

}  // namespace

bool LoadOrReport(testhost::SimHost& host, const std::string& path) {
    const testhost::LoadResult loaded = host.Load(path);
    if (!loaded.loaded) {
        // Trailing newlines are cut from a copy of the report because the format string adds its
        // own.
        std::string report = loaded.report;
        while (!report.empty() && report.back() == '\n') report.pop_back();
        std::fprintf(stderr, "qzrhost: %s\n", report.c_str());
        return false;
    }
    // Loading can succeed and still break rules. Those are printed on stdout and the caller goes
    // on to use the plugin.
    if (!loaded.clean) std::printf("VIOLATIONS while loading:\n%s", loaded.report.c_str());
    return true;
}

bool WritePicturePng(const testhost::SimHost& host, const void* picture, const std::string& path) {
    const testhost::PictureGeometry geometry = host.GeometryOf(picture);
    RgbImage image{geometry.width, geometry.height, host.Pixels(picture)};
    // Keeps the low 24 bits of each colour: 0xFF102030 becomes 0x102030.
    for (std::uint32_t& color : image.colors) color &= 0xFFFFFF;
    std::string error;
    // A width of zero or less is tested first, so WritePng never sees such an image. Its error
    // text is then still empty, and the message gives its own reason.
    if (image.width <= 0 || !WritePng(path, image, &error)) {
        std::fprintf(stderr, "qzrhost: cannot write the PNG file %s: %s\n", path.c_str(),
                     image.width <= 0 ? "the picture is gone" : error.c_str());
        return false;
    }
    return true;
}

int Call(const std::string& plugin, const std::string& nameOrDeclaration, const std::vector<std::string>& texts,
         const CallOutput& output) {
    testhost::SimHost host;
    if (!LoadOrReport(host, ResolvePluginPath(plugin))) return 1;
    const MethodChoice choice = ChooseMethod(host, nameOrDeclaration, texts);
    if (choice.method == nullptr) {
        std::fprintf(stderr, "qzrhost: %s", choice.error.c_str());
        return 1;
    }
    const bool hasInstance = !choice.className.empty();
    const std::vector<testhost::Parameter>& parameters = choice.method->parsed->parameters;
    // The instance takes up the first text of a class method, so parameter p is texts[p + first].
    // With first = 1, texts[0] is the instance and texts[1] belongs to parameters[0].
    const std::size_t first = hasInstance ? 1 : 0;
    if (texts.size() < first + parameters.size()) {
        const std::size_t missing = texts.size() < first ? 0 : texts.size() - first;
        if (!parameters[missing].defaultWord && (texts.size() >= first)) {
            std::fprintf(stderr, "qzrhost: argument %zu (%s as %s) is missing; %s takes %zu\n", texts.size() + 1,
                         parameters[missing].name.c_str(), testhost::ValueTypeName(parameters[missing].type),
                         QualifiedDeclaration(choice).c_str(), first + parameters.size());
            return 1;
        }
    }
    // The order of the two tests matters: the sizes are unsigned, and texts.size() - first would
    // wrap round to a huge number if the instance were missing.
    if (texts.size() < first || texts.size() - first > parameters.size()) {
        std::fprintf(stderr, "qzrhost: %zu arguments for %s%zu parameters of %s\n", texts.size(),
                     hasInstance ? "the instance and " : "", parameters.size(), QualifiedDeclaration(choice).c_str());
        return 1;
    }
    std::printf("%s\n", QualifiedDeclaration(choice).c_str());
    std::optional<testhost::Arg> instance;
    std::vector<testhost::Arg> args;
    // Holds one entry per text, the instance included, whereas args leaves the instance out. That
    // keeps the argN file names in step with the command line.
    std::vector<ArgumentBefore> before;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool isInstance = hasInstance && i == 0;
        // An instance is parsed as a Picture, so the picture: syntax and nil work for it as well.
        const ValueType type = isInstance ? ValueType::Picture : parameters[i - first].type;
        const std::string name = isInstance ? "Self" : parameters[i - first].name;
        std::string error;
        const std::optional<testhost::Arg> arg = ParseArgument(host, type, texts[i], &error);
        if (!arg) {
            std::fprintf(stderr, "qzrhost: argument %zu (%s as %s): %s\n", i + 1, name.c_str(),
                         testhost::ValueTypeName(type), error.c_str());
            // Arguments before this one may already have made strings or pictures in the host, so
            // this early way out releases them just as the normal end does.
            host.ReleaseTestReferences();
            return 1;
        }
        if (isInstance) {
            instance = *arg;
        } else {
            args.push_back(*arg);
        }
        before.push_back(Snapshot(host, type, *arg));
        // Strings are described from what the host now holds, which shows the effect of prefixes
        // such as hex:. A nil picture has nothing to describe and is shown as typed.
        const std::string shown =
            type == ValueType::String ? DescribeString(host, reinterpret_cast<const hostabi::HostString*>(arg->word()))
            : type == ValueType::Picture && arg->kind() != testhost::Arg::Kind::Nil
                ? texts[i] + " (" + DescribePictureBriefly(host, reinterpret_cast<const void*>(arg->word())) + ")"
                : texts[i];
        std::printf("  %s = %s\n", name.c_str(), shown.c_str());
    }
    // Starts at the first parameter that got no text. With three parameters and two texts for
    // them, only the one at index 2 is listed. These values are printed but not added to args.
    for (std::size_t i = texts.size() - first; i < parameters.size(); ++i) {
        std::printf("  %s = %d (its default)\n", parameters[i].name.c_str(), parameters[i].defaultWord.value_or(0));
    }
    const testhost::CallResult result = hasInstance
                                            ? host.CallMethod(choice.className, *instance, choice.method->declaration, args)
                                            : host.Call(*choice.method, args);
    PrintResult(host, result, "  ");
    bool written = true;
    // A method that was not called leaves nothing to compare, so no folder is made for it; written
    // stays true and the status then depends on result.clean alone.
    if (result.called && !output.folder.empty()) written = WriteOutputs(host, before, result, output.folder);
    host.ReleaseTestReferences();
    return result.clean && written ? 0 : 1;
}

}  // namespace qzrhost
