// Every call from the simulated host into a plug-in goes through CallWithWords.
//
// On 32-bit Windows it is an assembly thunk that puts the arguments on a stack aligned to 4 bytes but not
// to 16 (the first argument lies at an address ≡ 4 mod 16). The real host may be built by a compiler that
// keeps only 4-byte alignment, so a plug-in that assumes more must fail here, in our tests.
//
// Natively the function is called directly, through a pointer to a function of `count` uintptr_t
// parameters returning uintptr_t. Every argument a plug-in receives is word-sized (pointers and int32
// values), and the x86-64 calling convention passes an int32 in the low half of a 64-bit register or stack
// slot, ignoring the upper half; an int32 or void result comes back in the low half of RAX, of which the
// caller reads only what the declared type needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testhost {

inline constexpr std::size_t kMaxCallWords = 16;

// Calls `function` with `count` (at most kMaxCallWords) word arguments in order and returns what it left
// in the result register.
std::uintptr_t CallWithWords(const void* function, const std::uintptr_t* words, std::size_t count);

}  // namespace testhost
