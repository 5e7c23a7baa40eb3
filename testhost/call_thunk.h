// Every call from the simulated host into a plug-in goes through CallWithWords.
//
// On 32-bit Windows it is an assembly thunk that copies the arguments to the stack, by default aligned to 4
// bytes but not to 16 (the first argument lies at an address ≡ 4 mod 16): the real host may be built by a
// compiler that keeps only 4-byte alignment, so a plug-in that assumes more must fail here, in our tests.
// Timing may ask for the 16-byte alignment at the call that gcc's own code keeps (the first argument at
// ≡ 0 mod 16), the case of a host that keeps it.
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

// The stack at the call on 32-bit Windows; natively the compiler's call is used, aligned as the x86-64
// convention says.
enum class CallStack {
    FourByteAligned,     // the first argument at an address ≡ 4 mod 16
    SixteenByteAligned,  // the first argument at an address ≡ 0 mod 16
};

// Calls `function` with `count` (at most kMaxCallWords) word arguments in order and returns what it left
// in the result register.
#if defined(_WIN32) && !defined(_WIN64) && defined(__i386__)
// The assembly thunk of call_thunk_i686.cpp, under its own symbol.
std::uintptr_t CallWithWords(const void* function, const std::uintptr_t* words, std::size_t count,
                             CallStack stack = CallStack::FourByteAligned) __asm__("_qzr_call_with_words");
#else
std::uintptr_t CallWithWords(const void* function, const std::uintptr_t* words, std::size_t count,
                             CallStack stack = CallStack::FourByteAligned);
#endif

}  // namespace testhost
