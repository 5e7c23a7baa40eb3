// The call thunk for 32-bit Windows (cdecl; C symbols carry a leading underscore there).
//
//   uintptr_t qzr_call_on_stack(const void* function, const uintptr_t* words, size_t count, size_t below)
//
// It copies `count` words to a fresh area of the stack whose first word lies `below` bytes under an
// address ≡ 0 mod 16 (12 for ≡ 4 mod 16, 0 for ≡ 0 mod 16), calls `function` and returns its EAX. ESI
// and EDI, which the copy uses, are callee-saved and restored; EBP frames the thunk, so the stack pointer
// is restored whatever the callee leaves (cdecl: the caller pops).
#include "testhost/call_thunk.h"

#if !defined(_WIN32) || defined(_WIN64) || !defined(__i386__)
#error "call_thunk_i686.cpp is for 32-bit x86 Windows only"
#endif

extern "C" std::uintptr_t qzr_call_on_stack(const void* function, const std::uintptr_t* words, std::size_t count,
                                            std::size_t below);

asm(R"(
    .text
    .globl _qzr_call_on_stack
    .def _qzr_call_on_stack; .scl 2; .type 32; .endef
_qzr_call_on_stack:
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
    subl  20(%ebp), %edi        # ... then `below` bytes lower, still below that room
    movl  %edi, %esp
    testl %ecx, %ecx
    jz    2f
1:  movl  -4(%esi,%ecx,4), %eax  # words[count-1] down to words[0], to [esp+4*(count-1)] ... [esp]:
    movl  %eax, -4(%edi,%ecx,4)  # a plain loop, as `rep movsl` takes longer to start than a few words take
    decl  %ecx
    jnz   1b
2:  movl  8(%ebp), %eax
    call  *%eax
    leal  -8(%ebp), %esp
    popl  %edi
    popl  %esi
    popl  %ebp
    ret
)");

namespace testhost {

std::uintptr_t CallWithWords(const void* function, const std::uintptr_t* words, std::size_t count, CallStack stack) {
    if (count > kMaxCallWords) return 0;
    return qzr_call_on_stack(function, words, count, stack == CallStack::FourByteAligned ? 12 : 0);
}

}  // namespace testhost
