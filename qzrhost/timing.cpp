/*
 * Times one plug-in method against memcpy of as many bytes as its arguments hold. Time loads the
 * plug-in, chooses the method and builds the arguments, then makes one checked call that must be
 * clean before anything is timed. The arguments are then turned into call words once, and the same
 * words serve every timed call. Measure does the timing for the method, for the separate run that
 * finds the host's share, and for memcpy, so the figures are comparable. The rates and the final
 * ratio rest on the fastest batch, the one least disturbed by other work on the machine.
 */
#include "qzrhost/timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "testhost/call_thunk.h"
#include "qzrhost/call_command.h"
#include "qzrhost/console.h"
#include "qzrhost/method_choice.h"

namespace qzrhost {
namespace {

using Clock = std::chrono::steady_clock;

// Covers the timed batches only; the warm-up call and the batches run while finding the size are
// left out.
struct Measured {
    std::size_t calls = 0;
    double seconds = 0;      // all timed batches together
    double bestPerCall = 0;  // of the fastest batch, in seconds
};

// Runs `body` in batches: first doubling the batch until one takes 5 ms (so that the clock's cost and
// resolution do not count), then batches of that size until `seconds` have passed, at least three.
template <typename Body>
Measured Measure(Body&& body, double seconds) {
    body();  // warm caches, page in the inputs and the code
    auto timeBatch = [&](std::size_t size) {
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < size; ++i) body();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // With a body of 1 µs, 4096 calls take about 4.1 ms and 8192 about 8.2 ms, so the batch
    // becomes 8192. The limit of 2^30 ends the doubling for a body too short to reach 5 ms.
    std::size_t batch = 1;
    while (batch < (std::size_t{1} << 30) && timeBatch(batch) < 0.005) batch *= 2;
    Measured measured;
    // Infinity, so that the first batch replaces it whatever its time.
    measured.bestPerCall = std::numeric_limits<double>::infinity();
    // A slow body can run well past `seconds`: one of 2 s gets a batch of 1 and still three timed
    // runs, 6 s in all.
    for (int runs = 0; runs < 3 || measured.seconds < seconds; ++runs) {
        const double elapsed = timeBatch(batch);
        measured.seconds += elapsed;
        measured.calls += batch;
        measured.bestPerCall = std::min(measured.bestPerCall, elapsed / static_cast<double>(batch));
    }
    return measured;
}

// The bytes an argument brings to a call: a picture's pixels (without row padding), a string's text, a
// memory block's bytes; 0 for the rest.
std::size_t ArgumentBytes(const testhost::SimHost& host, testhost::ValueType type, const testhost::Arg& arg) {
    // For a number this is no address at all; it is used only in the cases below whose type is an
    // object.
    const void* object = reinterpret_cast<const void*>(arg.word());
    if (arg.kind() == testhost::Arg::Kind::Nil) return 0;
    switch (type) {
        case testhost::ValueType::Picture: {
            // A picture of 100 by 50 pixels at depth 32 counts 100 * 50 * 4 = 20000 bytes.
            const testhost::PictureGeometry geometry = host.GeometryOf(object);
            return static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.height) *
                   static_cast<std::size_t>(geometry.depth / 8);
        }
        case testhost::ValueType::String: return host.Bytes(static_cast<const hostabi::HostString*>(object)).size();
        case testhost::ValueType::MemoryBlock: return host.MemoryBlockBytes(object).size();
        default: return 0;
    }
}

// A megabyte is 10^6 bytes here: 20000 bytes in 10 µs are 2000 MB/s.
double MegabytesPerSecond(std::size_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / 1e6; }

// Hands the result's reference back through the host's own service, as the host's code would once done.
struct ResultRelease {
    // Both services are looked up once, when the object is made, so that a timed call does not pay
    // for the lookup.
    hostabi::service::REALUnlockString* unlockString =
        reinterpret_cast<hostabi::service::REALUnlockString*>(testhost::SimHost::Resolver()("REALUnlockString"));
    hostabi::service::REALUnlockObject* unlockObject =
        reinterpret_cast<hostabi::service::REALUnlockObject*>(testhost::SimHost::Resolver()("REALUnlockObject"));

    void operator()(testhost::ValueType type, std::uintptr_t raw) const {
        // A zero word is a nil result, or a plain 0, and holds no reference.
        if (raw == 0) return;
        if (type == testhost::ValueType::String) unlockString(reinterpret_cast<hostabi::HostString*>(raw));
        if (type == testhost::ValueType::Picture) unlockObject(reinterpret_cast<void*>(raw));
    }
};

// The time the host's services take in each call (the result's release included), measured in calls
// of their own after the timed ones, which run without the measurement.
template <typename Call>
void PrintHostShare(testhost::SimHost& host, Call&& callOnce, std::size_t& calls, const Measured& call,
                    double seconds) {
    // The value is dropped: the figures below use only what is taken after this run.
    host.TakeServiceTime();
    host.MeasureServiceTime(true);
    // `callOnce` counts in this same variable, and it counts the warm-up and the size-finding
    // calls as well. Measured::calls leaves those out, so dividing the host's time, which covers
    // them, by it would give too much per call.
    calls = 0;
    Measure(callOnce, std::min(seconds, 0.25));
    host.MeasureServiceTime(false);
    const testhost::ServiceTime inHost = host.TakeServiceTime();
    const double perCall = inHost.seconds / static_cast<double>(std::max<std::size_t>(calls, 1));
    // Measured apart, the services can seem slower than a whole call. With 3 µs here and a fastest
    // batch of 2 µs per call, the share is cut to 2 µs: 100 %, and 0 left for the plug-in rather
    // than a negative time.
    const double share = std::min(perCall, call.bestPerCall);
    std::printf(
        "  host services: %.1f calls per call, %s per call measured apart (%.0f %% of the fastest batch's "
        "time; the plug-in's own: %s)\n",
        static_cast<double>(inHost.calls) / static_cast<double>(std::max<std::size_t>(calls, 1)),
        testhost::DurationText(perCall).c_str(), 100 * share / call.bestPerCall,
        testhost::DurationText(call.bestPerCall - share).c_str());
}

}  // namespace

int Time(const std::string& plugin, const std::string& declaration, const std::vector<std::string>& arguments,
         const TimingOptions& options) {
    // No guard pages and no snapshots in the timed calls: objects live in ordinary heap memory, as a
    // real host's do. The first call is checked in full.
    testhost::SimHost host({.guardPages = false, .checkCalls = true});
    const std::string path = ResolvePluginPath(plugin);
    if (const std::string missing = MissingLibrary(path); !missing.empty()) {
        std::fprintf(stderr, "qzrhost: %s\n", missing.c_str());
        return 1;
    }
    const testhost::LoadResult loaded = host.Load(path);
    if (!loaded.loaded || !loaded.clean) {
        std::fprintf(stderr, "qzrhost: %s cannot be loaded cleanly:\n%s", path.c_str(), loaded.report.c_str());
        return 1;
    }
    const MethodChoice choice = ChooseMethod(host, declaration, arguments);
    if (choice.method == nullptr) {
        std::fprintf(stderr, "qzrhost: %s", choice.error.c_str());
        return 1;
    }
    const testhost::RegisteredMethod* method = choice.method;
    const std::string& className = choice.className;
    const bool hasInstance = !className.empty();
    const std::vector<testhost::Parameter>& parameters = method->parsed->parameters;
    // The instance counts as one argument more and cannot be left out: with two parameters a class
    // method passes here with 1 to 3 arguments, a global method with 0 to 2.
    if (arguments.size() > parameters.size() + (hasInstance ? 1 : 0) || (hasInstance && arguments.empty())) {
        std::fprintf(stderr, "qzrhost: %s\n", ArgumentCountError(choice, arguments.size()).c_str());
        return 1;
    }

    // Kept apart from `args`, because CallMethod and PrepareCall take the instance separately.
    std::optional<testhost::Arg> instance;
    std::vector<testhost::Arg> args;
    std::size_t bytes = 0;
    std::printf("%s: %s\n", path.c_str(), QualifiedDeclaration(choice).c_str());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const bool isInstance = hasInstance && i == 0;
        // With an instance in front, argument i belongs to parameter i - 1; otherwise to parameter
        // i.
        const testhost::ValueType type =
            isInstance ? testhost::ValueType::Picture : parameters[i - (hasInstance ? 1 : 0)].type;
        const std::string name = isInstance ? "(instance)" : parameters[i - (hasInstance ? 1 : 0)].name;
        std::string error;
        const std::optional<testhost::Arg> arg = ParseArgument(host, type, arguments[i], &error);
        if (!arg) {
            std::fprintf(stderr, "qzrhost: %s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        const std::size_t argumentBytes = ArgumentBytes(host, type, *arg);
        // The instance's bytes count too, so a method on a picture has a rate even without further
        // arguments.
        bytes += argumentBytes;
        std::printf("  %s = %s (%zu bytes)\n", name.c_str(), arguments[i].c_str(), argumentBytes);
        if (isInstance) {
            instance = *arg;
        } else {
            args.push_back(*arg);
        }
    }

    const testhost::CallResult checked =
        hasInstance ? host.CallMethod(className, *instance, method->declaration, args) : host.Call(*method, args);
    std::printf("  checked call:\n");
    PrintResult(host, checked, "    ");
    if (!checked.clean) {
        std::printf("  not timed: the checked call was not clean\n");
        host.ReleaseTestReferences();
        return 1;
    }
    // The checked call's result is given back only here, after PrintResult has shown it; the timed
    // calls release theirs in `callOnce`.
    if (checked.string != nullptr) host.Release(checked.string);
    if (checked.object != nullptr) host.Release(checked.object);

    std::string refusal;
    // Done once, outside the timed code. `callOnce` reads the words by reference, so they must
    // stay unchanged until the last call.
    const std::optional<std::vector<std::uintptr_t>> words =
        host.PrepareCall(*method, hasInstance ? &*instance : nullptr, args, &refusal);
    if (!words) {
        std::fprintf(stderr, "qzrhost: %s", refusal.c_str());
        return 1;
    }
    const ResultRelease release;
    const testhost::ValueType resultType = method->parsed->result;
    std::size_t calls = 0;
    auto callOnce = [&] {
        // The release is inside the timed body: without it each call returning a string or picture
        // would leave one more object alive. Its cost is therefore part of the method's time.
        release(resultType, testhost::CallWithWords(method->function, words->data(), words->size(), options.stack));
        ++calls;
    };
#if defined(_WIN32) && !defined(_WIN64)
    std::printf("  timed calls: the stack aligned to %s at the call\n",
                options.stack == testhost::CallStack::SixteenByteAligned ? "16 bytes" : "4 bytes only");
#endif
    const Measured call = Measure(callOnce, options.seconds);
    std::printf("  method: %zu calls in %.2f s, %s per call (fastest batch %s)", call.calls, call.seconds,
                testhost::DurationText(call.seconds / static_cast<double>(call.calls)).c_str(),
                testhost::DurationText(call.bestPerCall).c_str());
    if (bytes != 0) {
        std::printf(", %.1f MB/s of %zu argument bytes", MegabytesPerSecond(bytes, call.bestPerCall), bytes);
    }
    std::printf("\n");
    PrintHostShare(host, callOnce, calls, call, options.seconds);
    // Without bytes the rate would be 0 and the copy empty, so the run ends here, as a success.
    if (bytes == 0) {
        std::printf("  no sized argument: no rate in bytes and no memcpy to compare with\n");
        host.ReleaseTestReferences();
        return 0;
    }

    // One pair of buffers for all arguments together: two pictures of 20000 bytes are compared
    // with a single copy of 40000.
    std::vector<unsigned char> from(bytes, 0x5A), to(bytes, 0);
    // Through a volatile pointer, so that the compiler cannot drop or merge the copies.
    void* (*volatile copy)(void*, const void*, std::size_t) = &std::memcpy;
    const Measured baseline = Measure([&] { copy(to.data(), from.data(), bytes); }, options.seconds);
    std::printf("  memcpy: %zu copies of %zu bytes, %s per copy (fastest batch %s), %.1f MB/s\n", baseline.calls, bytes,
                testhost::DurationText(baseline.seconds / static_cast<double>(baseline.calls)).c_str(),
                testhost::DurationText(baseline.bestPerCall).c_str(), MegabytesPerSecond(bytes, baseline.bestPerCall));
    // 2.00 means that the method takes twice as long as copying its arguments' bytes.
    std::printf("  method time / memcpy time: %.2f (fastest batches)\n", call.bestPerCall / baseline.bestPerCall);
    host.ReleaseTestReferences();
    return 0;
}

}  // namespace qzrhost
