// Which SIMD kernels of the markup coders may run: the libraries' one processor level.
#include "texttools/markup/markup_simd.h"

#include "host/cpu_level.h"

namespace texttools::markup_simd {
namespace {

bool Available(host::CpuLevel level) { return static_cast<int>(host::UsableCpuLevel()) >= static_cast<int>(level); }

}  // namespace

bool Sse2Available() { return Available(host::CpuLevel::Sse2); }

bool Ssse3Available() { return Available(host::CpuLevel::Ssse3); }

bool Avx2Available() { return Available(host::CpuLevel::Avx2); }

}  // namespace texttools::markup_simd
