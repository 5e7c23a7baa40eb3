#!/usr/bin/env bash
# Installs the Debian packages that a build needs, skipping those already there:
#   scripts/setup.sh native    compilers, CMake, Ninja, GoogleTest, Google Benchmark, the benchmarks' peers,
#                              libpng (qzrhost's PNG files) and clang-format (the layout check)
#   scripts/setup.sh windows   the mingw-w64 cross compiler and Wine (adds the i386 architecture)
#   scripts/setup.sh fuzz      clang and its libFuzzer, for the fuzz targets
#   scripts/setup.sh tsan      clang and its sanitizer runtimes, for the ThreadSanitizer tree
#   scripts/setup.sh m32       g++'s 32-bit x86 libraries, QEMU's user-mode emulator and the tool's
#                              libpng for i386 (adds the i386 architecture), for the tree tested as a
#                              processor without SSE
#   scripts/setup.sh browser   headless Chromium, to screenshot the showcase's index.html (never in CI)
#   scripts/setup.sh charts    matplotlib, for scripts/speed-charts.sh's charts of the benchmarks' figures
#   scripts/setup.sh package   what scripts/package.sh needs beyond the windows group: the Markdown
#                              converter of the reference page (the zip is written by Python's zipfile)
# With no argument, both. Runs apt-get as root (through sudo when not root); apt's output goes to
# build/apt.log.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

native_packages=(cmake ninja-build g++ googletest libbenchmark-dev pkg-config libpng-dev clang-format)
# The native tree also builds the benchmarks, which measure the plug-ins beside established libraries
# (linked into the benchmark programs only, never into a plug-in), and the tests that check the entity
# table against the HTML 4.01 entity sets that Debian ships as SGML data.
peer_packages=(libyuv-dev libpixman-1-dev libicu-dev libglib2.0-dev libxml2-dev libabsl-dev libboost-dev
               libcurl4-openssl-dev libgmime-3.0-dev sgml-data)
# wine32 is the loader of 32-bit programs, an i386 package; naming it with wine keeps apt from
# choosing wine64, which our 32-bit DLLs cannot use.
windows_packages=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386)
# libpng-dev: the fuzz and tsan trees build the simulated host with its tool too.
fuzz_packages=(cmake ninja-build clang libclang-rt-dev libpng-dev)
tsan_packages=(cmake ninja-build clang libclang-rt-dev googletest libpng-dev)
m32_packages=(cmake ninja-build g++-multilib googletest qemu-user libpng-dev:i386)
browser_packages=(chromium)
charts_packages=(python3 python3-matplotlib)
package_packages=(python3 python3-markdown)

groups=("$@")
if ((${#groups[@]} == 0)); then groups=(native windows); fi
wanted=()
needs_i386=false
for group in "${groups[@]}"; do
    case "$group" in
        # The native tree's tests check reference.html as the package's generator makes it.
        native) wanted+=("${native_packages[@]}" "${peer_packages[@]}" "${package_packages[@]}") ;;
        # The Windows tree's tests make the package.
        windows) wanted+=("${windows_packages[@]}" "${package_packages[@]}") needs_i386=true ;;
        fuzz) wanted+=("${fuzz_packages[@]}") ;;
        tsan) wanted+=("${tsan_packages[@]}") ;;
        m32) wanted+=("${m32_packages[@]}") needs_i386=true ;;
        browser) wanted+=("${browser_packages[@]}") ;;
        charts) wanted+=("${charts_packages[@]}") ;;
        package) wanted+=("${package_packages[@]}") ;;
        *) qzr_die "unknown package group '$group' (native, windows, fuzz, tsan, m32, browser, charts or package)" ;;
    esac
done

# A name without an architecture means the machine's own (or an architecture-independent package): the
# same package installed for another architecture as well (libpng-dev:i386 beside libpng-dev) is not it.
is_installed() {
    local architecture="${1#*:}"
    [[ "$1" == *:* ]] || architecture="$(dpkg --print-architecture)"
    dpkg-query -W -f='${Architecture} ${db:Status-Status}\n' "$1" 2>/dev/null |
        grep -Eqx "($architecture|all) installed"
}

command -v dpkg-query >/dev/null || qzr_die "this is not a Debian system: install by hand ${wanted[*]}"
missing=()
for package in "${wanted[@]}"; do
    is_installed "$package" || missing+=("$package")
done
if ((${#missing[@]} == 0)); then
    qzr_say "packages: all there (${groups[*]})"
    exit 0
fi

as_root=()
if ((EUID != 0)); then
    command -v sudo >/dev/null || qzr_die "missing packages ${missing[*]}: run this script as root"
    as_root=(sudo -n)
fi
mkdir -p "$QZR_BUILD"
log="$QZR_BUILD/apt.log"
run_logged() {
    "$@" >>"$log" 2>&1 </dev/null || {
        tail -n 40 "$log" >&2
        qzr_die "'$*' failed; the whole output is in $log"
    }
}

export DEBIAN_FRONTEND=noninteractive
if $needs_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
    qzr_say "adding the i386 architecture (Wine runs 32-bit programs with i386 libraries)"
    run_logged "${as_root[@]}" dpkg --add-architecture i386
fi
qzr_say "installing ${missing[*]} (log: build/apt.log)"
run_logged "${as_root[@]}" apt-get update -q
run_logged "${as_root[@]}" apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
for package in "${missing[@]}"; do
    is_installed "$package" || qzr_die "$package is still not installed; see $log"
done
qzr_say "packages installed"
