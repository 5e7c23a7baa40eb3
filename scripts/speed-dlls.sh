#!/usr/bin/env bash
# The speed page's tables of `qzrhost time`: each call natively (build/bench) and with the DLLs under Wine
# (build/windows), three runs of each taken in turn, pinned to one processor (QZR_BENCH_CPU, 12 by
# default); prints the medians as the page's Markdown tables (scripts/speed_dlls.py).
#   scripts/speed-dlls.sh ratios   the method's time over memcpy's at 256 x 256 / 4 KiB and 3840 x 2160 / 16 MiB
#   scripts/speed-dlls.sh small    one call's time and the host's share of it on 16 x 16 and 64 x 64 pictures
#   scripts/speed-dlls.sh pixelmemory   each round's native time / DLL time of PixelMemoryPlugin's methods that
#                                       write a memory block, at 256 x 256 and 3840 x 2160
#   scripts/speed-dlls.sh composer      the same for ComposerPlugin's copies and combines
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[[ "${1:-}" == ratios || "${1:-}" == small || "${1:-}" == pixelmemory || "${1:-}" == composer ]] ||
    qzr_die "usage: scripts/speed-dlls.sh ratios|small|pixelmemory|composer"
"$QZR_ROOT/scripts/setup.sh" native windows >&2
qzr_build bench qzrhost qzr_plugins >&2
qzr_build windows qzrhost qzr_plugins >&2
exec /usr/bin/python3 "$QZR_ROOT/scripts/speed_dlls.py" "$1" "$QZR_BUILD" "${QZR_BENCH_CPU:-12}"
