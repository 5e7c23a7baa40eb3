// The call thunk for 32-bit Windows (cdecl; C symbols carry a leading underscore there). It is
// CallWithWords itself (call_thunk.h names it by this symbol), so that no compiled frame stands between
// the caller and the callee: every frame on the way copies the arguments once more, and the copies wait on
// each other.
//
// It returns 0 for more than kMaxCallWords words. Otherwise it copies `count` words to a fresh area of the
// stack whose first word lies at an address ≡ 4 mod 16 (CallStack::FourByteAligned) or ≡ 0 mod 16, calls
// `function` and returns its EAX. ESI and EDI, which the copy uses, are callee-saved and restored; EBP
// frames the thunk, so the stack pointer is restored whatever the callee leaves (cdecl: the caller pops).
#include "testhost/call_thunk.h"

#if !defined(_WIN32) || defined(_WIN64) || !defined(__i386__)
#error "call_thunk_i686.cpp is for 32-bit x86 Windows only"
#endif

static_assert(testhost::kMaxCallWords == 16, "the thunk below refuses more than 16 words");
static_assert(static_cast<int>(testhost::CallStack::FourByteAligned) == 0, "the thunk below tests for 0");
static_assert(sizeof(testhost::CallStack) == 4, "the thunk below reads the stack choice as one word");

asm(R"(
    .text
    .globl _qzr_call_with_words
    .def _qzr_call_with_words; .scl 2; .type 32; .endef
_qzr_call_with_words:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    pushl %edi
    xorl  %eax, %eax
    movl  16(%ebp), %ecx        # count
    cmpl  $16, %ecx
    ja    3f                    # more than kMaxCallWords: 0, nothing called
    movl  12(%ebp), %esi        # words
    leal  0(,%ecx,4), %edx
    movl  %esp, %edi
    subl  %edx, %edi            # room for the arguments below the saved registers
    andl  $-16, %edi            # ≡ 0 mod 16 ...
    cmpl  $0, 20(%ebp)          # CallStack::FourByteAligned ...
    jne   1f
    subl  $12, %edi             # ... then ≡ 4 mod 16, still below that room
1:  movl  %edi, %esp
    testl %ecx, %ecx
    jz    2f
4:  movl  -4(%esi,%ecx,4), %eax  # words[count-1] down to words[0], to [esp+4*(count-1)] ... [esp]:
    movl  %eax, -4(%edi,%ecx,4)  # a plain loop, as `rep movsl` takes longer to start than a few words take
    decl  %ecx
    jnz   4b
2:  movl  8(%ebp), %eax
    call  *%eax
3:  leal  -8(%ebp), %esp
    popl  %edi
    popl  %esi
    popl  %ebp
    ret
)");
