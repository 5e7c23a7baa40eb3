#!/usr/bin/env bash
# The timing command on Release builds: installs what is missing, builds the libraries and qzrhost, and
# runs `qzrhost time`, which calls one registered method on generated arguments for a while and prints
# its rate beside memcpy of the same bytes (qzrhost/timing.h, docs/timing.md).
#   scripts/time.sh native  [--seconds S] [--stack 4|16] <plugin> "<declaration>" [arguments...]   build/bench, native
#   scripts/time.sh windows [--seconds S] [--stack 4|16] <plugin> "<declaration>" [arguments...]   the DLLs under Wine
# e.g. scripts/time.sh windows TextToolsPlugin "StrCompBytesQZR(a as string, b as string) as integer" text:16M text:16M
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

(($# >= 3)) || qzr_die "usage: scripts/time.sh native|windows [--seconds S] [--stack 4|16] <plugin> \"<declaration>\" [arguments...]"
tree="$1"
shift
case "$tree" in
    native)
        "$QZR_ROOT/scripts/setup.sh" native >&2
        qzr_build bench qzrhost qzr_plugins >&2
        exec "$QZR_BUILD/bench/bin/qzrhost" time "$@"
        ;;
    windows)
        "$QZR_ROOT/scripts/setup.sh" native windows >&2
        qzr_build windows qzrhost qzr_plugins >&2
        WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY='' exec wine "$QZR_BUILD/windows/bin/qzrhost.exe" time "$@"
        ;;
    *) qzr_die "unknown build tree '$tree' (native or windows)" ;;
esac
