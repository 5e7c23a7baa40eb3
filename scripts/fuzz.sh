#!/usr/bin/env bash
# The fuzz targets: installs what is missing, builds build/fuzz (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each target for a while, keeping its corpus in build/fuzz/corpus.
#   scripts/fuzz.sh [seconds per target, default 60] [target...]
# A target that finds a fault stops and leaves the input in build/fuzz/corpus/<target>-faults/; run the
# target on that file to see the fault again.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds="${1:-60}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(coders_fuzz text_methods_fuzz picture_methods_fuzz pixel_methods_fuzz); fi

"$QZR_ROOT/scripts/setup.sh" fuzz
qzr_build fuzz

status=0
for target in "${targets[@]}"; do
    corpus="$QZR_BUILD/fuzz/corpus/$target"
    faults="$QZR_BUILD/fuzz/corpus/$target-faults"
    mkdir -p "$corpus" "$faults"
    qzr_say "fuzzing $target for $seconds s (corpus: ${corpus#"$QZR_ROOT"/})"
    # Large layouts are legitimate requests for hundreds of megabytes: the limits leave room for them.
    "$QZR_BUILD/fuzz/bin/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -malloc_limit_mb=2048 \
        -artifact_prefix="$faults/" -print_final_stats=1 "$corpus" 2>"$QZR_BUILD/fuzz/$target.log" || {
        status=1
        tail -n 40 "$QZR_BUILD/fuzz/$target.log" >&2
        qzr_say "$target found a fault: see ${faults#"$QZR_ROOT"/}"
    }
    grep -E '^(stat::number_of_executed_units|Done)' "$QZR_BUILD/fuzz/$target.log" || true
done
exit "$status"
