// The misaligning call thunk for 32-bit Windows (cdecl; C symbols carry a leading underscore there).
//
//   uintptr_t qzr_call_misaligned(const void* function, const uintptr_t* words, size_t count)
//
// It copies `count` words to a fresh area of the stack whose first word lies at an address ≡ 4 mod 16,
// calls `function` and returns its EAX. ESI and EDI, which the copy uses, are callee-saved and restored;
// EBP frames the thunk, so the stack pointer is restored whatever the callee leaves (cdecl: the caller pops).
#include "testhost/call_thunk.h"

#if !defined(_WIN32) || defined(_WIN64) || !defined(__i386__)
#error "call_thunk_i686.cpp is for 32-bit x86 Windows only"
#endif

extern "C" std::uintptr_t qzr_call_misaligned(const void* function, const std::uintptr_t* words, std::size_t count);

asm(R"(
    .text
    .globl _qzr_call_misaligned
    .def _qzr_call_misaligned; .scl 2; .type 32; .endef
_qzr_call_misaligned:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    pushl %edi
    movl  16(%ebp), %ecx        # count
    movl  12(%ebp), %esi        # words
    leal  0(,%ecx,4), %edx
    movl  %esp, %edi
    subl  %edx, %edi            # room for the arguments below the saved registers
    andl  $-16, %edi            # ≡ 0 mod 16 ...
    subl  $12, %edi             # ... then ≡ 4 mod 16, still below that room
    movl  %edi, %esp
    cld
    rep movsl                   # words[0..count) to [esp], [esp+4], ...
    movl  8(%ebp), %eax
    call  *%eax
    leal  -8(%ebp), %esp
    popl  %edi
    popl  %esi
    popl  %ebp
    ret
)");

namespace testhost {

std::uintptr_t CallWithWords(const void* function, const std::uintptr_t* words, std::size_t count) {
    if (count > kMaxCallWords) return 0;
    return qzr_call_misaligned(function, words, count);
}

}  // namespace testhost
