#!/usr/bin/env bash
# The test command: installs what is missing (scripts/setup.sh), builds the native tree (Debug, with
# AddressSanitizer and UndefinedBehaviorSanitizer; benchmarks built, not run), the Windows tree (the
# 32-bit DLLs, cross compiled) and the tsan tree (clang with ThreadSanitizer: the plug-ins and the
# concurrency test) and the m32 tree (32-bit x86 Linux, plain code for a processor without SSE), and runs
# every test of each, the Windows ones under Wine, the m32 ones under QEMU as a Pentium II; then runs each
# fuzz target for 30 s from its checked-in seeds (scripts/fuzz.sh). Every step is tried even when one before it
# fails; the exit status is non-zero when anything failed.
#   scripts/test.sh [native|windows|tsan|m32|fuzz]...     (default: all five)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

trees=("$@")
if ((${#trees[@]} == 0)); then trees=(native windows tsan m32 fuzz); fi
for tree in "${trees[@]}"; do
    [[ "$tree" == native || "$tree" == windows || "$tree" == tsan || "$tree" == m32 || "$tree" == fuzz ]] ||
        qzr_die "unknown build tree '$tree' (native, windows, tsan, m32 or fuzz)"
done

"$QZR_ROOT/scripts/setup.sh" "${trees[@]}"

total_passed=0
total_failed=0
report=()
# record <summary> <passed> <failed>: one line of the report, with the step's time, and the totals.
record() {
    report+=("$1 ($((SECONDS - started)) s with the build)")
    total_passed=$((total_passed + $2))
    total_failed=$((total_failed + $3))
}
for tree in "${trees[@]}"; do
    started=$SECONDS
    if [[ "$tree" == fuzz ]]; then
        # One result per target: found no fault in its 30 s, or found one (or did not build).
        log="$QZR_BUILD/fuzz.test.log"
        "$QZR_ROOT/scripts/fuzz.sh" 30 2>&1 | tee "$log" || true
        summary="$(grep -E '^fuzz: [0-9]+ targets' "$log" | tail -n 1 || true)"
        if [[ "$summary" =~ ([0-9]+)\ targets.*\ ([0-9]+)\ found ]]; then
            record "$summary" $((BASH_REMATCH[1] - BASH_REMATCH[2])) "${BASH_REMATCH[2]}"
        else
            record "fuzz: the build or a run failed" 0 1
        fi
        continue
    fi
    if ! (qzr_build "$tree"); then
        record "$tree: the build failed" 0 1
        continue
    fi
    qzr_say "testing build/$tree"
    log="$QZR_BUILD/$tree.ctest.log"
    status=0
    ctest --test-dir "$QZR_BUILD/$tree" -j "$QZR_JOBS" --output-on-failure --no-tests=error 2>&1 | tee "$log" ||
        status=$?
    summary="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
    if [[ "$summary" =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=${BASH_REMATCH[1]}
        passed=$((BASH_REMATCH[2] - failed))
    else
        passed=0
        failed=1
        summary="ctest printed no summary"
    fi
    if ((status != 0 && failed == 0)); then failed=1; fi
    record "$tree: $summary" "$passed" "$failed"
done

qzr_say "summary"
printf '  %s\n' "${report[@]}"
echo "total: $total_passed passed, $total_failed failed"
((total_failed == 0))
