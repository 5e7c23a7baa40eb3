#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-ins and the simulated host, and runs
# `qzrhost demo`: the host loads each built library, lists what it registered and calls a few methods.
#   scripts/demo.sh            native libraries (build/native/plugins/*.so)
#   scripts/demo.sh windows    the Windows DLLs (build/windows/plugins/*.dll), qzrhost.exe under Wine
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tree="${1:-native}"
case "$tree" in
    native)
        "$QZR_ROOT/scripts/setup.sh" native
        qzr_build native qzrhost qzr_plugins
        qzr_say "qzrhost demo"
        "$QZR_BUILD/native/bin/qzrhost" demo
        ;;
    windows)
        "$QZR_ROOT/scripts/setup.sh" native windows
        qzr_build windows qzrhost qzr_plugins
        qzr_say "qzrhost.exe demo (under Wine)"
        WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY='' wine "$QZR_BUILD/windows/bin/qzrhost.exe" demo
        ;;
    *) qzr_die "unknown build tree '$tree' (native or windows)" ;;
esac
