#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-ins and the simulated host, and runs the
# showcase `qzrhost demo`: a series of calls on pictures, memory blocks and text it makes itself, one
# line per step, with every picture written as PNG and an index.html that shows each step.
#   scripts/demo.sh            native libraries (build/native/plugins/*.so), into build/demo/native
#   scripts/demo.sh windows    the Windows DLLs (build/windows/plugins/*.dll), qzrhost.exe under Wine,
#                              into build/demo/windows
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tree="${1:-native}"
folder="$QZR_BUILD/demo/$tree"
case "$tree" in
    native)
        "$QZR_ROOT/scripts/setup.sh" native
        qzr_build native qzrhost qzr_plugins
        rm -rf "$folder"
        qzr_say "qzrhost demo $folder"
        "$QZR_BUILD/native/bin/qzrhost" demo "$folder"
        ;;
    windows)
        "$QZR_ROOT/scripts/setup.sh" native windows
        qzr_build windows qzrhost qzr_plugins
        rm -rf "$folder"
        qzr_say "qzrhost.exe demo $folder (under Wine)"
        WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY='' wine "$QZR_BUILD/windows/bin/qzrhost.exe" demo "$folder"
        native="$QZR_BUILD/demo/native"
        if [[ -x "$QZR_BUILD/native/bin/qzrhost" && -d "$native" ]]; then
            qzr_say "the pictures against the native showcase's ($native)"
            "$QZR_BUILD/native/bin/qzrhost" compare "$native" "$folder"
        fi
        ;;
    *) qzr_die "unknown build tree '$tree' (native or windows)" ;;
esac
