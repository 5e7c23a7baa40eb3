/*
 * Calls a function whose number of arguments is known only at run time, by choosing among
 * seventeen call forms, for 0 to 16 words, that are fixed at compile time.
 */
#include <utility>

#include "testhost/call_thunk.h"

namespace testhost {
namespace {

// Ignores its index, so that a pack of three indices becomes three uintptr_t parameters.
template <std::size_t>
using WordParameter = std::uintptr_t;

template <std::size_t... Index>
std::uintptr_t CallExactly(const void* function, const std::uintptr_t* words, std::index_sequence<Index...>) {
    using Function = std::uintptr_t(WordParameter<Index>...);
    return reinterpret_cast<Function*>(const_cast<void*>(function))(words[Index]...);
}

template <std::size_t... Count>
std::uintptr_t Dispatch(const void* function, const std::uintptr_t* words, std::size_t count,
                        std::index_sequence<Count...>) {
    std::uintptr_t result = 0;
    // Exactly one alternative matches `count`.
    (void)((count == Count && (result = CallExactly(function, words, std::make_index_sequence<Count>{}), true)) || ...);
    return result;
}

}  // namespace

std::uintptr_t CallWithWords(const void* function, const std::uintptr_t* words, std::size_t count, CallStack) {
    if (count > kMaxCallWords) return 0;
    // The + 1 gives a count of exactly kMaxCallWords its own alternative.
    return Dispatch(function, words, count, std::make_index_sequence<kMaxCallWords + 1>{});
}

}  // namespace testhost
