// The region of a kernel file compiled for one instruction set above the library's baseline (SSE2, which
// the cross build's flags give every SIMD file and x86-64 always has):
//
//   #include ...                      every header first: their functions keep the baseline
//   QZR_TARGET_BEGIN("avx2")
//   namespace composer::avx2 { ... }   the level's kernels, in the level's namespace
//   QZR_TARGET_END()
//
// A file-wide flag (-mavx2) would also compile every inline function and template of the headers it
// includes (std::array, the project's helpers) for that level; the linker keeps one copy of each for the
// whole library, possibly that one, and plain code would then run AVX2 on a processor without it. In the
// region only the functions defined there get the level; the intrinsics of the level, which carry their
// own target, inline into them, as do the baseline helpers. The binary check CheckInstructionSets.cmake
// holds every library to that: instructions above SSE2 only in functions of a level's namespace.
#pragma once

#define QZR_TARGET_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
// clang has no `#pragma GCC target`: the attribute goes to every function declared in the region.
#define QZR_TARGET_BEGIN(features) \
    QZR_TARGET_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define QZR_TARGET_END() QZR_TARGET_PRAGMA(clang attribute pop)
#else
// GCC leaves out of the region the conversion of a captureless lambda to a function pointer, which it
// makes for every such lambda and emits only where one is converted, and warns of the baseline's ABI for
// the vectors of a lambda of the region that it would call: the warning is about code that no kernel has.
// (Laid out by hand: clang-format finds no stable layout for these pragmas.)
// clang-format off
#define QZR_TARGET_BEGIN(features)                  \
    QZR_TARGET_PRAGMA(GCC push_options)             \
    QZR_TARGET_PRAGMA(GCC target(features))         \
    QZR_TARGET_PRAGMA(GCC diagnostic push)          \
    QZR_TARGET_PRAGMA(GCC diagnostic ignored "-Wpsabi")
// clang-format on
#define QZR_TARGET_END() QZR_TARGET_PRAGMA(GCC diagnostic pop) QZR_TARGET_PRAGMA(GCC pop_options)
#endif
