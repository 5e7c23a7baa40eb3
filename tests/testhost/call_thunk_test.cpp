// The thunk through which the simulated host calls plug-ins: every word arrives in order, the result
// comes back, and on 32-bit Windows the first argument lies at an address ≡ 4 mod 16, or ≡ 0 mod 16 when
// asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "testhost/call_thunk.h"

namespace {

constexpr std::size_t kMostWords = testhost::kMaxCallWords;

std::uintptr_t gReceived[kMostWords];
std::uintptr_t gFirstArgumentAddress = 0;

template <std::size_t>
using Word = std::uintptr_t;

// A callee of exactly N word parameters that records them and the address of the first.
template <std::size_t... Index>
struct Recorder {
    static std::uintptr_t Record(Word<Index>... words) {
        const std::uintptr_t received[] = {words...};
        for (std::size_t i = 0; i < sizeof...(Index); ++i) gReceived[i] = received[i];
        gFirstArgumentAddress = FirstAddress(words...);
        return 0xC0DE0000u + sizeof...(Index);
    }
    template <typename... Rest>
    static std::uintptr_t FirstAddress(const std::uintptr_t& first, const Rest&...) {
        return reinterpret_cast<std::uintptr_t>(&first);
    }
};

template <std::size_t... Index>
const void* RecorderFor(std::index_sequence<Index...>) {
    return reinterpret_cast<const void*>(&Recorder<Index...>::Record);
}

// `stack` nothing: the default, which every checked call of the simulated host takes.
template <std::size_t count>
void CheckCount(std::optional<testhost::CallStack> stack) {
    std::uintptr_t words[count];
    for (std::size_t i = 0; i < count; ++i) words[i] = 0x1000u * (i + 1) + count;
    for (std::uintptr_t& received : gReceived) received = 0;
    gFirstArgumentAddress = 0;
    const void* recorder = RecorderFor(std::make_index_sequence<count>{});
    const std::uintptr_t result = stack ? testhost::CallWithWords(recorder, words, count, *stack)
                                        : testhost::CallWithWords(recorder, words, count);
    EXPECT_EQ(result, 0xC0DE0000u + count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(gReceived[i], words[i]) << count << " words, #" << i;
#if defined(_WIN32) && !defined(_WIN64)
    // By default at 4 mod 16, where a stack kept to 16-byte alignment would put it at 0 mod 16.
    const std::uintptr_t expected = stack == testhost::CallStack::SixteenByteAligned ? 0 : 4;
    EXPECT_EQ(gFirstArgumentAddress % 16, expected) << count << " words";
#endif
}

template <std::size_t... Count>
void CheckEveryCount(std::index_sequence<Count...>) {
    using testhost::CallStack;
    for (std::optional<CallStack> stack : {std::optional<CallStack>(), std::optional(CallStack::FourByteAligned),
                                           std::optional(CallStack::SixteenByteAligned)}) {
        (CheckCount<Count + 1>(stack), ...);
    }
}

TEST(CallThunk, PassesEveryWordInOrderAndReturnsTheResult) { CheckEveryCount(std::make_index_sequence<kMostWords>{}); }

std::uintptr_t NoArguments() { return 77; }

TEST(CallThunk, CallsWithoutArguments) {
    EXPECT_EQ(testhost::CallWithWords(reinterpret_cast<const void*>(&NoArguments), nullptr, 0), 77u);
}

}  // namespace
