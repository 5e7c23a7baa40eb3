# shellcheck shell=bash
# Shared by the scripts in this folder (sourced, not run): the repository's layout, messages, and the
# configuration of each build tree.

QZR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QZR_BUILD="$QZR_ROOT/build"
QZR_JOBS="${QZR_JOBS:-$(nproc)}"

qzr_say() { printf '==> %s\n' "$*"; }
qzr_die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# qzr_configure <tree>: configures build/<tree> (again, if it exists: cheap when nothing changed).
#   native   Linux x86_64, Debug: sanitizers on, tests and benchmarks built
#   windows  32-bit Windows DLLs with the mingw cross compiler, Release, tests run under Wine
#   bench    Linux x86_64, Release, benchmarks only
#   fuzz     Linux x86_64 with clang, Debug: sanitizers on, the fuzz targets only, optimised (-O1)
#            so that a run of seconds covers more than a few thousand inputs
#   tsan     Linux x86_64 with clang, Debug: ThreadSanitizer, the plug-ins and the concurrency test only
#   m32      Linux 32-bit x86 (g++ -m32), Release, plain code for a Pentium II: every test runs under
#            QEMU as that processor, which has no SSE (cmake/linux-i686-qemu.cmake)
qzr_configure() {
    local tree="$1" options=()
    case "$tree" in
        native) options=(-DCMAKE_BUILD_TYPE=Debug -DQZR_BUILD_TESTS=ON -DQZR_BUILD_BENCH=ON) ;;
        windows) options=(-DCMAKE_TOOLCHAIN_FILE="$QZR_ROOT/cmake/mingw-i686.cmake"
                          -DCMAKE_BUILD_TYPE=Release -DQZR_BUILD_TESTS=ON -DQZR_BUILD_BENCH=OFF) ;;
        bench) options=(-DCMAKE_BUILD_TYPE=Release -DQZR_BUILD_TESTS=OFF -DQZR_BUILD_BENCH=ON) ;;
        fuzz) options=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
                       -DQZR_BUILD_TESTS=OFF -DQZR_BUILD_BENCH=OFF -DQZR_BUILD_FUZZ=ON) ;;
        tsan) options=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQZR_TSAN=ON -DQZR_BUILD_TESTS=ON
                       -DQZR_BUILD_BENCH=OFF) ;;
        m32) options=(-DCMAKE_TOOLCHAIN_FILE="$QZR_ROOT/cmake/linux-i686-qemu.cmake" -DCMAKE_BUILD_TYPE=Release
                      -DQZR_BUILD_TESTS=ON -DQZR_BUILD_BENCH=OFF) ;;
        *) qzr_die "unknown build tree '$tree' (native, windows, bench, fuzz, tsan or m32)" ;;
    esac
    qzr_say "configuring build/$tree"
    cmake -G Ninja -S "$QZR_ROOT" -B "$QZR_BUILD/$tree" "${options[@]}" >"$QZR_BUILD/$tree.configure.log" 2>&1 || {
        cat "$QZR_BUILD/$tree.configure.log" >&2
        qzr_die "configuring build/$tree failed"
    }
}

# qzr_build <tree> [targets...]: configures and builds build/<tree> (all of it without targets).
qzr_build() {
    local tree="$1"
    shift
    mkdir -p "$QZR_BUILD"
    qzr_configure "$tree"
    local target_options=()
    if (($# > 0)); then target_options=(--target "$@"); fi
    qzr_say "building build/$tree with $QZR_JOBS jobs"
    cmake --build "$QZR_BUILD/$tree" -j "$QZR_JOBS" "${target_options[@]}"
}
