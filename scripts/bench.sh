#!/usr/bin/env bash
# The benchmarks: installs what is missing, builds a native Release tree in build/bench and runs every
# benchmark program there. Arguments go to each program, e.g.
#   scripts/bench.sh --benchmark_filter=Concat --benchmark_min_time=0.2
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$QZR_ROOT/scripts/setup.sh" native
qzr_build bench

shopt -s nullglob
programs=("$QZR_BUILD"/bench/bin/*_bench)
((${#programs[@]} > 0)) || qzr_die "no benchmark program in build/bench/bin"
for program in "${programs[@]}"; do
    qzr_say "running ${program#"$QZR_ROOT"/}"
    "$program" "$@"
done
