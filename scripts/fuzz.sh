#!/usr/bin/env bash
# The fuzz targets: installs what is missing, builds build/fuzz (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each target for a while, one after the other, on a working
# corpus in build/fuzz/corpus/<target> that starts from the checked-in seeds in fuzz/corpus/<target>.
#   scripts/fuzz.sh [seconds per target, default 60] [target...]
#   scripts/fuzz.sh --write-seeds      (writes fuzz/corpus again from the targets' own seed writers)
# Each run reports its executions, their rate over the first and the last tenth of the run, and the
# longest input it reached. A target that finds a fault stops and leaves the input in
# build/fuzz/corpus/<target>-faults/; run the target on that file to see the fault again. The exit
# status is non-zero when any target found a fault.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

export LC_NUMERIC=C  # $EPOCHREALTIME with the decimal point that awk reads
all_targets=(coders_fuzz text_methods_fuzz picture_methods_fuzz pixel_methods_fuzz qzrhost_fuzz)
# How long an input may grow: texts of a few KiB and pictures of up to 264 × 12 pixels.
max_len=8192

"$QZR_ROOT/scripts/setup.sh" fuzz
qzr_build fuzz

if [[ "${1:-}" == --write-seeds ]]; then
    for target in "${all_targets[@]}"; do
        seeds="$QZR_ROOT/fuzz/corpus/$target"
        rm -rf "$seeds"
        mkdir -p "$seeds"
        QZR_FUZZ_WRITE_SEEDS="$seeds" "$QZR_BUILD/fuzz/bin/$target"
    done
    exit 0
fi

seconds="${1:-60}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then targets=("${all_targets[@]}"); fi

# fuzz_rates <log> <seconds>: from libFuzzer's lines, each stamped with the time it came ("T #N ..."),
# the executions, their rate over the first and the last tenth of the run, and the input length limit
# reached at the end.
fuzz_rates() {
    awk -v seconds="$2" '
        $2 ~ /^#[0-9]+$/ && $3 ~ /^(INITED|NEW|REDUCE|pulse|RELOAD|DONE)$/ {
            times[++lines] = $1; runs[lines] = substr($2, 2) + 0
            for (i = 3; i < NF; ++i) if ($i == "lim:") limit = $(i + 1)
        }
        END {
            if (lines == 0) { print "no executions reported"; exit }
            start = times[1]; end = times[lines]; tenth = seconds / 10
            for (i = 1; i < lines && times[i] < start + tenth; ++i) {}
            first = times[i] > start ? runs[i] / (times[i] - start) : 0
            for (j = lines; j > 1 && times[j] > end - tenth; --j) {}
            last = end > times[j] ? (runs[lines] - runs[j]) / (end - times[j]) : 0
            printf "%d executions, %.0f exec/s at the start, %.0f exec/s at the end, inputs up to %s bytes\n",
                   runs[lines], first, last, limit == "" ? "?" : limit
        }' "$1"
}

status=0
faulted=0
for target in "${targets[@]}"; do
    corpus="$QZR_BUILD/fuzz/corpus/$target"
    faults="$QZR_BUILD/fuzz/corpus/$target-faults"
    log="$QZR_BUILD/fuzz/$target.log"
    mkdir -p "$corpus" "$faults"
    cp -n "$QZR_ROOT/fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true
    qzr_say "fuzzing $target for $seconds s (corpus: ${corpus#"$QZR_ROOT"/})"
    # Large layouts are legitimate requests for up to 256 MiB (fuzz/fuzz_input.h): the limits leave
    # room for them. Every line is stamped with the time it came, for the rates.
    run_status=0
    "$QZR_BUILD/fuzz/bin/$target" -max_total_time="$seconds" -max_len="$max_len" \
        -rss_limit_mb=4096 -malloc_limit_mb=2048 -artifact_prefix="$faults/" -print_final_stats=1 "$corpus" 2>&1 |
        while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$log" || run_status=$?
    if ((run_status != 0)); then
        status=1
        faulted=$((faulted + 1))
        tail -n 40 "$log" | cut -d' ' -f2- >&2
        qzr_say "$target found a fault: see ${faults#"$QZR_ROOT"/}"
    fi
    echo "$target: $(fuzz_rates "$log" "$seconds")"
done
echo "fuzz: ${#targets[@]} targets for $seconds s each, $faulted found a fault"
exit "$status"
