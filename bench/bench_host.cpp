/*
 * Gives the benchmarks one simulated host, built on first use and shared by the process, and the
 * plug-in functions registered in it. A lookup by declaration first loads the plug-in, once and
 * under a lock, then asks the host; either failure marks the benchmark as skipped and yields null.
 * The string helpers supply inputs and release results.
 */
#include "bench/bench_host.h"

#include <map>
#include <mutex>

namespace bench {

testhost::SimHost& Host() {
    static testhost::SimHost host(testhost::Options{.guardPages = false, .checkCalls = false});
    return host;
}

namespace {

// Loads `plugin` into Host() the first time it is asked for; the outcome is kept, a failed load too.
const testhost::LoadResult& LoadOnce(std::string_view plugin) {
    static std::mutex mutex;
    static std::map<std::string, testhost::LoadResult, std::less<>> loads;
    // Held across both lookup and load, so two threads cannot load one plug-in twice. Map
    // references survive later inserts.
    std::lock_guard lock(mutex);
    auto found = loads.find(plugin);
    if (found == loads.end()) found = loads.emplace(std::string(plugin), Host().LoadPlugin(plugin)).first;
    return found->second;
}

}  // namespace

void* FindMethodFunction(std::string_view plugin, std::string_view declaration, benchmark::State& state) {
    const testhost::LoadResult& load = LoadOnce(plugin);
    if (!load.loaded) {
        state.SkipWithError(("cannot load " + std::string(plugin) + ": " + load.report).c_str());
        return nullptr;
    }
    const testhost::RegisteredMethod* method = Host().FindMethod(declaration);
    if (method == nullptr || method->function == nullptr) {
        state.SkipWithError(("no method " + std::string(declaration)).c_str());
        return nullptr;
    }
    return method->function;
}

hostabi::HostString* KeptString(std::string_view bytes, std::uint32_t encoding) {
    return Host().NewString(bytes, encoding);
}

void UnlockString(hostabi::HostString* string) {
    Host();  // the resolver serves the current host
    static auto* unlock =
        reinterpret_cast<hostabi::service::REALUnlockString*>(testhost::SimHost::Resolver()("REALUnlockString"));
    if (string != nullptr) unlock(string);
}

std::string SampleText(std::size_t size) {
    std::string text(size, ' ');
    std::uint32_t state = 0x9E3779B9u;
    for (char& c : text) {
        // The fixed seed repeats the same text on every run. A top byte of 200 gives 200 % 94 =
        // 12, hence '-'; the range '!' to '~' has no space.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>('!' + (state >> 24) % 94);
    }
    return text;
}

}  // namespace bench
