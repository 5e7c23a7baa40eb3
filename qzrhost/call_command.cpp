/*
 * Calls one method of a plugin library from text arguments inside a simulated host and reports the
 * result as text, as files, or both. RunCall drives it: it loads the library, picks the method,
 * turns each text into a host argument and snapshots its contents, makes the call, then compares
 * the arguments with their snapshots. Results and changed arguments are read while the host still
 * holds the objects. The tool's references are released only after that, so whatever is still
 * alive then was left by the call. A refusal or failure comes back as an error text with status 1.
 */
#include "qzrhost/call_command.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "qzrhost/console.h"
#include "qzrhost/method_choice.h"
#include "qzrhost/png_file.h"

namespace qzrhost {

// Replaces whatever the file held. A path that cannot be opened puts the stream in a failed state,
// the write then does nothing, and the one test at the end reports both cases. `error` is touched
// only on failure.
bool WriteBytes(std::string_view bytes, const std::string& path, std::string* error) {
    std::ofstream file(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a full disk may show only here; the stream has to be
    // tested after this, not before.
    file.close();
    if (!file) *error = "cannot write " + path;
    return static_cast<bool>(file);
}

namespace {

using testhost::ValueType;

// What an argument held before the call, to tell whether the call changed it.
struct ArgumentBefore {
    ValueType type = ValueType::None;
    // The argument's word taken as a pointer, whatever its type. For an integer it is no address,
    // so it may be followed only after a check of `type`.
    const void* object = nullptr;
    std::vector<std::uint32_t> pixels;
    std::string bytes;
};

// Copies the contents of a picture, block or string; other types keep just their word, and Changed
// reports them as unchanged.
ArgumentBefore Snapshot(const testhost::SimHost& host, ValueType type, const testhost::Arg& arg) {
    ArgumentBefore before{type, reinterpret_cast<const void*>(arg.word()), {}, {}};
    if (arg.kind() == testhost::Arg::Kind::Nil) before.object = nullptr;
    if (before.object == nullptr) return before;
    if (type == ValueType::Picture) before.pixels = host.Pixels(before.object);
    if (type == ValueType::MemoryBlock) before.bytes = host.MemoryBlockBytes(before.object);
    if (type == ValueType::String) before.bytes = host.Bytes(static_cast<const hostabi::HostString*>(before.object));
    return before;
}

// Whether the call changed the argument's contents (a string's bytes, a picture's pixels, a block's bytes).
bool Changed(const testhost::SimHost& host, const ArgumentBefore& argument) {
    // A nil argument has no contents that could differ.
    if (argument.object == nullptr) return false;
    switch (argument.type) {
        case ValueType::Picture: return host.Pixels(argument.object) != argument.pixels;
        case ValueType::MemoryBlock: return host.MemoryBlockBytes(argument.object) != argument.bytes;
        case ValueType::String:
            return host.Bytes(static_cast<const hostabi::HostString*>(argument.object)) != argument.bytes;
        default: return false;
    }
}

// Each argument the call changed, as it is now: the call's effect on its arguments is part of its result.
std::vector<std::string> ChangedArgumentLines(const testhost::SimHost& host, const std::vector<ArgumentBefore>& before,
                                              const std::vector<std::string>& names, bool full) {
    std::vector<std::string> lines;
    // `before` and `names` run in step, one entry for each argument passed, the instance included.
    for (std::size_t i = 0; i < before.size(); ++i) {
        const ArgumentBefore& argument = before[i];
        if (!Changed(host, argument)) continue;
        // Changed lets only strings, pictures and blocks through, so the last branch is a block.
        const std::string now =
            argument.type == ValueType::String
                ? DescribeString(host, static_cast<const hostabi::HostString*>(argument.object), full)
            : argument.type == ValueType::Picture ? DescribePictureDigest(host, argument.object)
                                                  : DescribeBlock(host, argument.object, full);
        lines.push_back("  " + names[i] + " (argument " + std::to_string(i + 1) + ") after the call = " + now + "\n");
    }
    return lines;
}

// same:N, the object of argument N (from 1) passed again; nothing for any other text. An error when N
// names no earlier argument of the same type.
std::optional<testhost::Arg> EarlierArgument(std::string_view text, ValueType type,
                                             const std::vector<PassedArgument>& passed, std::string* error) {
    // An empty answer with `error` untouched means an ordinary text, which the caller then parses;
    // an empty answer with `error` set is a refusal.
    if (!text.starts_with("same:")) return std::nullopt;
    const std::string number(text.substr(5));
    // At most four digits, so that stoul can neither overflow nor throw. "same:0002" gives 2;
    // "same:", "same:x" and "same:12345" give 0, which is refused below like "same:0".
    const std::size_t n =
        number.size() <= 4 && number.find_first_not_of("0123456789") == std::string::npos && !number.empty()
            ? static_cast<std::size_t>(std::stoul(number))
            : 0;
    // `passed` holds only the arguments already read, so an argument cannot name itself or a later
    // one.
    if (n == 0 || n > passed.size()) {
        *error = "same:N names an earlier argument (1 to " + std::to_string(passed.size()) + "), not '" +
                 Printable(text) + "'";
    } else if (passed[n - 1].type != type) {
        *error = "argument " + std::to_string(n) + " is " + testhost::ValueTypeName(passed[n - 1].type) + ", not " +
                 testhost::ValueTypeName(type);
    } else {
        // The same argument value again, so the method gets one object in two places and a change
        // to it shows up under both.
        return passed[n - 1].arg;
    }
    return std::nullopt;
}

// Writes what the call changed or made into `folder`; false with `error` set when a file could not be
// written.
bool WriteOutputs(const testhost::SimHost& host, const std::vector<ArgumentBefore>& before,
                  const testhost::CallResult& result, const std::string& folder, std::vector<std::string>& files,
                  std::string* error) {
    std::error_code failure;
    // The error_code form reports failure without throwing, and a folder that already exists is no
    // failure.
    std::filesystem::create_directories(std::filesystem::u8path(folder), failure);
    if (failure) {
        *error = "cannot make the folder " + folder + ": " + failure.message();
        return false;
    }
    // A name joins `files` only once its file is written, so after a failure the list still tells
    // what is there.
    const auto write = [&](const void* object, ValueType type, const std::string& name) {
        const std::string path = folder + "/" + name;
        const bool written = type == ValueType::Picture ? WritePicturePng(host, object, path, error)
                                                        : WriteBytes(host.MemoryBlockBytes(object), path, error);
        if (written) files.push_back(name);
        return written;
    };
    for (std::size_t i = 0; i < before.size(); ++i) {
        const ArgumentBefore& argument = before[i];
        // A changed string gets no file here; it appears only in the lines of
        // ChangedArgumentLines.
        if ((argument.type != ValueType::Picture && argument.type != ValueType::MemoryBlock) ||
            !Changed(host, argument)) {
            continue;
        }
        // Numbered from 1 with the instance counted: for a method on a picture, a changed instance
        // is arg1.png and the first declared parameter is argument 2.
        const std::string name =
            "arg" + std::to_string(i + 1) + (argument.type == ValueType::Picture ? ".png" : ".bin");
        if (!write(argument.object, argument.type, name)) return false;
    }
    if (result.type == ValueType::String && result.string != nullptr) {
        // The whole of a string result, which the printed preview may cut: its bytes as they are.
        if (!WriteBytes(host.TextView(result.string), folder + "/result.txt", error)) return false;
        files.push_back("result.txt");
        return true;
    }
    // A nil result writes no file and still counts as success.
    if ((result.type == ValueType::Picture || result.type == ValueType::MemoryBlock) && result.object != nullptr) {
        return write(result.object, result.type, result.type == ValueType::Picture ? "result.png" : "result.bin");
    }
    return true;
}

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0.
std::size_t Utf8SequenceLength(std::string_view bytes) {
    // Plain char may be signed, which would make bytes from 0x80 up compare as negative numbers.
    // `bytes` must not be empty, since the lead byte is read at once.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
    // from 0xF5 on the code point would exceed U+10FFFF.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    // The second byte has narrower limits after four leads: E0 and F0 would otherwise admit
    // overlong forms, ED the surrogates U+D800 to U+DFFF, and F4 code points above U+10FFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) || (lead == 0xF0 && byte(1) < 0x90) ||
        (lead == 0xF4 && byte(1) >= 0x90)) {
        return 0;
    }
    return length;
}

// Bytes as readable text: well-formed UTF-8 as it is, any other byte as \xNN. Runs of well-formed text
// are copied whole: a result may be of gigabytes.
std::string ReadableBytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // `runStart` is the first byte not yet copied, `i` the byte being judged; all between them is
    // well formed.
    std::size_t runStart = 0, i = 0;
    while (i < bytes.size()) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        if (const std::size_t length = Utf8SequenceLength(bytes.substr(i)); length != 0) {
            i += length;
            continue;
        }
        // For the bytes 61 FF 62: at i = 1 the run "a" is copied, \xFF is added and both positions
        // move to 2; the final append brings "b".
        text.append(bytes.substr(runStart, i - runStart));
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", data[i]);
        text += escape;
        // Only the one byte is skipped and the next is judged afresh, so a broken sequence E2 82
        // 41 becomes \xE2\x82A.
        runStart = ++i;
    }
    text.append(bytes.substr(runStart));
    return text;
}

std::string ResultText(const testhost::SimHost& host, const testhost::CallResult& result) {
    switch (result.type) {
        case ValueType::None: return "";
        case ValueType::Integer: return std::to_string(result.integer);
        case ValueType::Color: {
            char colour[16];
            // The mask drops the top byte, which would otherwise lengthen the text: 0x01FF8000
            // shows as #FF8000.
            std::snprintf(colour, sizeof colour, "#%06X", static_cast<unsigned>(result.integer) & 0xFFFFFFu);
            return colour;
        }
        case ValueType::Boolean: return result.boolean ? "true" : "false";
        case ValueType::String: {
            if (result.string == nullptr) return "nil";
            const std::string_view bytes = host.TextView(result.string);
            // A text encoding converted; UTF-8, ASCII and raw bytes shown as their bytes (a result tagged
            // ASCII may hold other bytes).
            const std::uint32_t encoding = host.EncodingOf(result.string);
            const bool asBytes = encoding == hostabi::TextEncodingNone || encoding == hostabi::TextEncodingASCII ||
                                 encoding == hostabi::TextEncodingUTF8;
            // Empty also when the conversion fails; the original bytes are then shown, with those
            // that are not UTF-8 escaped. It is a named variable because the view passed on below
            // points into it.
            const std::optional<std::string> converted =
                asBytes ? std::nullopt : testhost::ConvertText(bytes, encoding, hostabi::TextEncodingUTF8);
            return ReadableBytes(converted ? std::string_view(*converted) : bytes);
        }
        case ValueType::Picture:
            return result.object == nullptr ? "nil" : "picture " + DescribePictureBriefly(host, result.object);
        default: return result.object == nullptr ? "nil" : testhost::ValueTypeName(result.type);
    }
}

}  // namespace

// An empty answer means that the file exists; otherwise the answer is the message to show.
std::string MissingLibrary(const std::string& path) {
    if (testhost::FileExists(path)) return {};
    std::string missing = "no such library: " + path;
    // A name of this build's libraries that is misspelt: the names it has.
    const std::string folder = testhost::PluginDirectory();
    if (!path.starts_with(folder + "/")) return missing;
    // The path of an empty name is the folder, a separator and the suffix, so cutting the folder's
    // length plus one leaves the suffix.
    const std::string suffix = testhost::PluginPath("").substr(folder.size() + 1);  // ".so" or ".dll"
    std::vector<std::string> names;
    // A folder that cannot be opened yields no entries, and the message then goes out without the
    // list of names.
    std::error_code failure;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::u8path(folder), failure)) {
        const std::string name = item.path().filename().string();
        if (name.size() > suffix.size() && name.ends_with(suffix))
            names.push_back(name.substr(0, name.size() - suffix.size()));
    }
    // A directory is listed in no particular order; sorting keeps the message the same from run to
    // run.
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i < names.size(); ++i) missing += (i == 0 ? "; this build's are " : ", ") + names[i];
    return missing;
}

// With `error` given, the failure text goes there and nothing is printed; with null it goes to
// stderr.
bool LoadOrReport(testhost::SimHost& host, const std::string& path, std::string* error) {
    // Before the host copies the file to load it, so that a misspelt path is named as one.
    if (const std::string missing = MissingLibrary(path); !missing.empty()) {
        if (error != nullptr) {
            *error = missing;
        } else {
            std::fprintf(stderr, "qzrhost: %s\n", missing.c_str());
        }
        return false;
    }
    const testhost::LoadResult loaded = host.Load(path);
    if (!loaded.loaded) {
        std::string report = loaded.report;
        while (!report.empty() && report.back() == '\n') report.pop_back();
        if (error != nullptr) {
            *error = report;
        } else {
            std::fprintf(stderr, "qzrhost: %s\n", report.c_str());
        }
        return false;
    }
    // A library that loads with violations still counts as loaded; its report is printed only for
    // a caller that passed no `error`.
    if (!loaded.clean && error == nullptr) std::printf("VIOLATIONS while loading:\n%s", loaded.report.c_str());
    return true;
}

bool WritePicturePng(const testhost::SimHost& host, const void* picture, const std::string& path, std::string* error) {
    const testhost::PictureGeometry geometry = host.GeometryOf(picture);
    RgbImage image{geometry.width, geometry.height, host.Pixels(picture)};
    // Keeps the 24 colour bits and clears the top byte of each pixel before the image is written.
    for (std::uint32_t& color : image.colors) color &= 0xFFFFFF;
    // Stands as the reason when the width is not positive, because WritePng is then not called and
    // cannot give its own.
    std::string reason = "the picture is gone";
    if (image.width <= 0 || !WritePng(path, image, &reason)) {
        *error = "cannot write the PNG file " + path + ": " + reason;
        return false;
    }
    return true;
}

CallOutcome RunCall(const std::string& plugin, const std::string& nameOrDeclaration,
                    const std::vector<std::string>& texts, const CallOutput& output) {
    CallOutcome outcome;
    // Returns a copy of `outcome` as filled so far, so a late failure still carries the
    // declaration, the argument names, the result text and the files written.
    const auto fail = [&](std::string error) {
        if (!output.quiet) std::fprintf(stderr, "qzrhost: %s%s", error.c_str(), error.ends_with("\n") ? "" : "\n");
        outcome.error = std::move(error);
        outcome.status = 1;
        return outcome;
    };
    const auto say = [&](const char* format, ...) {
        if (output.quiet) return;
        va_list arguments;
        va_start(arguments, format);
        std::vprintf(format, arguments);
        va_end(arguments);
    };
    testhost::SimHost host;
    std::string loadError;
    if (!LoadOrReport(host, ResolvePluginPath(plugin), &loadError)) return fail(loadError);
    const MethodChoice choice = ChooseMethod(host, nameOrDeclaration, texts);
    if (choice.method == nullptr) return fail(choice.error);
    outcome.declaration = QualifiedDeclaration(choice);
    const bool hasInstance = !choice.className.empty();
    const std::vector<testhost::Parameter>& parameters = choice.method->parsed->parameters;
    // How many texts come before the declared parameters: parameter k is read from texts[k +
    // first].
    const std::size_t first = hasInstance ? 1 : 0;
    // Names the first parameter left without a text, unless it has a default. With an instance,
    // parameters a, b, c and two texts, parameters[1] is b, reported as argument 3 of 4. The size
    // is compared with `first` before the subtraction, which would wrap around below it.
    if (texts.size() >= first && texts.size() < first + parameters.size() &&
        !parameters[texts.size() - first].defaultWord) {
        const testhost::Parameter& missing = parameters[texts.size() - first];
        return fail("argument " + std::to_string(texts.size() + 1) + " (" + missing.name + " as " +
                    testhost::ValueTypeName(missing.type) + ") is missing; " + outcome.declaration + " takes " +
                    std::to_string(first + parameters.size()));
    }
    if (texts.size() < first || texts.size() - first > parameters.size()) {
        return fail(ArgumentCountError(choice, texts.size()));
    }
    std::optional<testhost::Arg> instance;
    std::vector<testhost::Arg> args;
    std::vector<ArgumentBefore> before;
    std::vector<PassedArgument> passed;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const bool isInstance = hasInstance && i == 0;
        // The instance is tested first because i - first would wrap around at i = 0.
        const ValueType type = isInstance ? ValueType::Picture : parameters[i - first].type;
        const std::string name = isInstance ? "Self" : parameters[i - first].name;
        outcome.argumentNames.push_back(name);
        std::string error;
        std::optional<testhost::Arg> arg = EarlierArgument(texts[i], type, passed, &error);
        // Parsed as an ordinary text only if it was not a same:N; a refused same:N keeps its own
        // error.
        if (!arg && error.empty()) arg = ParseArgument(host, type, texts[i], &error);
        if (!arg) {
            // Earlier arguments may already have made host objects, so the references are given up
            // before leaving.
            host.ReleaseTestReferences();
            return fail("argument " + std::to_string(i + 1) + " (" + name + " as " + testhost::ValueTypeName(type) +
                        "): " + error);
        }
        if (isInstance) {
            instance = *arg;
        } else {
            args.push_back(*arg);
        }
        // Must come before the call, or there would be nothing to compare with. Each snapshot is a
        // full copy of the contents.
        before.push_back(Snapshot(host, type, *arg));
        passed.push_back({type, *arg});
        const std::string value =
            type == ValueType::String
                ? DescribeString(host, reinterpret_cast<const hostabi::HostString*>(arg->word()), output.full)
            : type == ValueType::Picture && arg->kind() != testhost::Arg::Kind::Nil
                ? texts[i] + " (" + DescribePictureDigest(host, reinterpret_cast<const void*>(arg->word())) + ")"
                : texts[i];
        shown.push_back("  " + name + " = " + value + "\n");
    }
    // Printed only now, once all arguments are accepted, so a refused call shows its error without
    // half a listing.
    say("%s\n", outcome.declaration.c_str());
    for (const std::string& line : shown) say("%s", line.c_str());
    // The parameters without a text. They are only shown here and not added to `args`.
    for (std::size_t i = texts.size() - first; i < parameters.size(); ++i) {
        say("  %s = %d (its default)\n", parameters[i].name.c_str(), parameters[i].defaultWord.value_or(0));
    }
    // `instance` is set whenever hasInstance holds: the count check above refused a call without
    // its text, and the loop's first round filled it.
    const testhost::CallResult result =
        hasInstance ? host.CallMethod(choice.className, *instance, choice.method->declaration, args)
                    : host.Call(*choice.method, args);
    if (!output.quiet) PrintResult(host, result, "  ", output.full);
    if (result.called) {
        for (const std::string& line : ChangedArgumentLines(host, before, outcome.argumentNames, output.full))
            say("%s", line.c_str());
        // Runs while the arguments and the result are still held, before the references are
        // released.
        if (output.inspect) output.inspect(host, passed, result);
    }
    outcome.result = ResultText(host, result);
    if (result.type == ValueType::String) outcome.resultNote = DescribeString(host, result.string);
    std::string error;
    // Nothing to write counts as written. A failure is only remembered here, so that the release
    // and the check for leftover objects still take place.
    const bool written = !result.called || output.folder.empty() ||
                         WriteOutputs(host, before, result, output.folder, outcome.files, &error);
    for (const std::string& file : outcome.files) say("  wrote %s/%s\n", output.folder.c_str(), file.c_str());
    // Has to follow the last reading of the result and the arguments, and to precede the count,
    // which would otherwise include the tool's own references.
    host.ReleaseTestReferences();
    if (host.LiveObjectCount() != 0) {
        std::string alive = host.DescribeLiveObjects();
        return fail("objects left alive after the call and the tool's own references: " +
                    alive.substr(0, alive.find('\n')));
    }
    // Of several failures one is reported: leftover objects first, then a file that could not be
    // written, then a broken host rule.
    if (!written) return fail(error);
    if (!result.clean)
        return fail("the call broke the host's rules: " + result.report.substr(0, result.report.find('\n')));
    outcome.status = 0;
    return outcome;
}

}  // namespace qzrhost
