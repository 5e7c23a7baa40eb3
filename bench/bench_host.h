// The simulated host as the benchmarks use it: one for the whole process, with its slow checks off (no
// guard pages after string storage, no snapshot of the objects around each call), each plug-in loaded
// once. A benchmark finds a registered method once and then calls its function directly, as the host's
// compiled code does, so the figures are the plug-in's work and the host services it calls; with
// MeasureHostShare a benchmark also tells how much of that time the host's services took.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/abi.h"
#include "testhost/sim_host.h"

namespace bench {

testhost::SimHost& Host();

// The function of the global method registered with exactly `declaration` by `plugin` (loaded on first
// use), cast to `Signature`; null after marking `state` as failed when the plug-in or the method is missing.
void* FindMethodFunction(std::string_view plugin, std::string_view declaration, benchmark::State& state);
template <typename Signature>
Signature* FindMethod(std::string_view plugin, std::string_view declaration, benchmark::State& state) {
    return reinterpret_cast<Signature*>(FindMethodFunction(plugin, declaration, state));
}

// A host string with these bytes, alive until the process ends.
hostabi::HostString* KeptString(std::string_view bytes, std::uint32_t encoding = hostabi::TextEncodingUTF8);

// Drops the reference that a method's string result carries, through the host's own service.
void UnlockString(hostabi::HostString* string);

// `size` bytes of printable ASCII text that does not repeat within short distances.
std::string SampleText(std::size_t size);

// The counter that holds the seconds per iteration spent inside the host's services.
inline constexpr char kHostSecondsCounter[] = "host_s";

// After a benchmark's timed loop, which runs without it: `call` again while the host measures the time of
// its services, as many times as the loop ran or for about 5 ms, whichever ends first; the host's seconds
// per call go to the counter kHostSecondsCounter (MedianReporter keeps it as Measure::hostSeconds).
template <typename Call>
void MeasureHostShare(benchmark::State& state, Call&& call) {
    using Clock = std::chrono::steady_clock;
    testhost::SimHost& host = Host();
    host.TakeServiceTime();
    host.MeasureServiceTime(true);
    const Clock::time_point start = Clock::now();
    std::int64_t calls = 0;
    do {
        call();
        ++calls;
    } while (calls < static_cast<std::int64_t>(state.iterations()) &&
             Clock::now() - start < std::chrono::milliseconds(5));
    host.MeasureServiceTime(false);
    state.counters[kHostSecondsCounter] = host.TakeServiceTime().seconds / static_cast<double>(calls);
}

}  // namespace bench
