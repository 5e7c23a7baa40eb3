// TextToolsPlugin's concatenation and comparisons through the simulated host, each beside memcpy or
// memcmp of the same bytes: the gap is what the host boundary, the result string and the plug-in's own
// work cost. Sizes: a short string, a page, and a string far larger than the caches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "tests/support/declarations.h"

namespace {

using namespace declarations::texttools;

constexpr char kPlugin[] = "TextToolsPlugin";

using ConcatTwo = hostabi::HostString*(hostabi::HostString* a, hostabi::HostString* b);
using Compare = std::int32_t(hostabi::HostString* a, hostabi::HostString* b);

void SizeRange(benchmark::internal::Benchmark* benchmark) { benchmark->Arg(16)->Arg(4 << 10)->Arg(16 << 20); }

std::size_t SizeOf(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Two strings of the same size: the result holds 2 × size bytes.
void ConcatBinaryStrings(benchmark::State& state) {
    auto* concat = bench::FindMethod<ConcatTwo>(kPlugin, kConcat2, state);
    if (concat == nullptr) return;
    const std::size_t size = SizeOf(state);
    hostabi::HostString* a = bench::KeptString(bench::SampleText(size));
    hostabi::HostString* b = bench::KeptString(bench::SampleText(size + 1).substr(1));
    for (auto _ : state) {
        hostabi::HostString* joined = concat(a, b);
        benchmark::DoNotOptimize(joined);
        bench::UnlockString(joined);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * size));
}
BENCHMARK(ConcatBinaryStrings)->Apply(SizeRange);

void ConcatMemcpy(benchmark::State& state) {
    const std::size_t size = SizeOf(state);
    const std::string a = bench::SampleText(size);
    const std::string b = bench::SampleText(size + 1).substr(1);
    std::vector<char> joined(2 * size);
    for (auto _ : state) {
        std::memcpy(joined.data(), a.data(), size);
        std::memcpy(joined.data() + size, b.data(), size);
        benchmark::DoNotOptimize(joined.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * size));
}
BENCHMARK(ConcatMemcpy)->Apply(SizeRange);

// Equal strings in separate storage: a comparison reads every byte of both.
void RunCompare(benchmark::State& state, const char* declaration, std::uint32_t encodingA, std::uint32_t encodingB) {
    auto* compare = bench::FindMethod<Compare>(kPlugin, declaration, state);
    if (compare == nullptr) return;
    const std::size_t size = SizeOf(state);
    const std::string text = bench::SampleText(size);
    hostabi::HostString* a = bench::KeptString(text, encodingA);
    hostabi::HostString* b = bench::KeptString(text, encodingB);
    for (auto _ : state) benchmark::DoNotOptimize(compare(a, b));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void StrCompBytes(benchmark::State& state) {
    RunCompare(state, kCompareBytes, hostabi::TextEncodingUTF8, hostabi::TextEncodingUTF8);
}
BENCHMARK(StrCompBytes)->Apply(SizeRange);

void StrCompCharacters(benchmark::State& state) {
    RunCompare(state, kCompareCharacters, hostabi::TextEncodingUTF8, hostabi::TextEncodingUTF8);
}
BENCHMARK(StrCompCharacters)->Apply(SizeRange);

// ASCII text under two encoding tags that agree on it: the plug-in converts both to UTF-8 first.
void StrCompCharactersMixedEncodings(benchmark::State& state) {
    RunCompare(state, kCompareCharacters, hostabi::TextEncodingUTF8, hostabi::TextEncodingASCII);
}
BENCHMARK(StrCompCharactersMixedEncodings)->Apply(SizeRange);

void CompareMemcmp(benchmark::State& state) {
    const std::size_t size = SizeOf(state);
    const std::string a = bench::SampleText(size);
    const std::string b = a;
    for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), size));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(CompareMemcmp)->Apply(SizeRange);

}  // namespace
