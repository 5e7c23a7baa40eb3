#!/usr/bin/env bash
# The speed page's charts: measures the benchmarks that docs/reference/speed.md quotes and draws one chart
# per library from their JSON output (scripts/speed_charts.py), which also prints the page's ratio tables.
#   scripts/speed-charts.sh              measure into bench/results/ (a few minutes), then draw
#   scripts/speed-charts.sh --no-measure draw again from the JSON files in bench/results/
# Each benchmark program runs pinned to one processor (QZR_BENCH_CPU, 13 by default) with interleaved
# repetitions (QZR_BENCH_REPETITIONS, 5 by default), whose medians the charts show. The charts are
# written beside the page's pictures: docs/reference/pictures/speed-<library>.svg.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

measure=true
case "${1:-}" in
    "") ;;
    --no-measure) measure=false ;;
    *) qzr_die "usage: scripts/speed-charts.sh [--no-measure]" ;;
esac
results="$QZR_ROOT/bench/results"
pictures="$QZR_ROOT/docs/reference/pictures"

if $measure; then
    "$QZR_ROOT/scripts/setup.sh" native charts
    qzr_build bench
    cpu="${QZR_BENCH_CPU:-13}"
    repetitions="${QZR_BENCH_REPETITIONS:-5}"
    # The processor (its name, family and model, the widest vector extension, the processor count and
    # whether a hypervisor runs it) and how busy the machine was, in each file's context: the context's
    # values are separated by commas, so none may hold one.
    field() { awk -F': ' -v key="$1" '$1 ~ "^" key "[[:space:]]*$" { print $2; exit }' /proc/cpuinfo; }
    flags=" $(field flags) "
    vectors=SSE2
    [[ "$flags" == *" avx2 "* ]] && vectors=AVX2
    [[ "$flags" == *" avx512f "* ]] && vectors="AVX2 and AVX-512"
    guest=""
    [[ "$flags" == *" hypervisor "* ]] && guest="; a virtual machine"
    processor="$(field 'model name') (family $(field 'cpu family') model $(field model); $vectors); $(nproc) processors$guest"
    processor="$(tr -s ' ' <<<"${processor//,/;}")"
    mkdir -p "$results"
    run() {
        local program="$1" filter="$2"
        qzr_say "measuring $program on processor $cpu"
        taskset -c "$cpu" "$QZR_BUILD/bench/bin/$program" --benchmark_filter="$filter" \
            --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
            --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true \
            --benchmark_context="processor=$processor,pinned_to=$cpu,load_before=$(cut -d' ' -f1-3 /proc/loadavg)" \
            --benchmark_out="$results/$program.json" --benchmark_out_format=json >"$QZR_BUILD/speed-charts.log" 2>&1 ||
            { tail -n 20 "$QZR_BUILD/speed-charts.log" >&2; qzr_die "$program failed"; }
    }
    run composer_bench '^(memcpy 32-bit picture|plug-in (copy (32/32|32/24|24/32|24/24)|mask (32/32/32|24/24/24)|fore colour 32/32|mask colour 32/32)|libyuv (ARGBCopy 32/32|ARGBToRGB24 32/24|RGB24ToARGB 24/32|BlendPlane 24/24/24|ARGBInterpolate 32/32)|pixman (SRC 24/24|OVER ca 32)) @'
    run pixelmemory_bench '^(Memcpy|UnpackRGB|UnpackBGRA|PackRGB|PackARGB|PackBGRA|ChannelR|Grey)/(256x256|3840x2160)/'
    run coders_bench '^(memcpy|StringXOR\.key1|StringXOR\.key4|xor-loop\.key4|EncodingToHex|hex-table-loop|boost-hex|absl-BytesToHexString|DecodingFromHex|absl-HexStringToBytes|boost-unhex|EncodingToURL|curl_easy_escape|g_uri_escape_string|DecodingFromURL|curl_easy_unescape|g_uri_unescape_string|EncodingToQuotedPrintable|gmime-qp-encode|DecodingFromQuotedPrintable|gmime-qp-decode|CountOccurances|memmem-count|string_view-count|StrCompBytes|memcmp)/(4096|16777216)$'
    run markup_bench '^(Iso8859Encode|Iso8859Decode|Cp1252Encode|Cp1252Decode|HtmlEncode|TagRemoval)/(ours|icu|iconv|glib|libxml2|memcpy-new)/(4096|16777216)$'
else
    "$QZR_ROOT/scripts/setup.sh" charts
fi
qzr_say "drawing the charts into docs/reference/pictures/"
/usr/bin/python3 "$QZR_ROOT/scripts/speed_charts.py" "$results" "$pictures"
