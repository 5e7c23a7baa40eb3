#!/usr/bin/env python3
"""The speed page's charts and tables from the benchmarks' JSON output.

    python3 scripts/speed_charts.py <folder of JSON files> <folder for the SVG files>

Reads composer_bench.json, pixelmemory_bench.json, coders_bench.json and markup_bench.json (Google
Benchmark's --benchmark_out_format=json, with repetitions: the medians are used) and writes one SVG per
library, speed-<library>.svg: each method's rate as a multiple of its peer's and of memcpy's, at the small
size (256 x 256 pixels, 4 KiB of text) and the large one (3840 x 2160, 16 MiB), on a logarithmic scale
where 1 is "as fast". Prints the same ratios as Markdown tables, for the page's text. The date and the
processor come from the JSON's context (scripts/speed-charts.sh puts the processor's name there).
"""
import json
import pathlib
import sys
import textwrap

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402  (after the back end is chosen)
from matplotlib import ticker  # noqa: E402

SMALL, LARGE = "small", "large"


def medians(path):
    """The JSON's context and each benchmark's median run, by name (the run itself without repetitions)."""
    data = json.loads(path.read_text(encoding="utf-8"))
    runs = {}
    for run in data["benchmarks"]:
        if run.get("error_occurred"):
            continue
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                runs[run["run_name"]] = run
        else:
            runs.setdefault(run.get("run_name", run["name"]), run)
    return data["context"], runs


def seconds(run):
    units = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return run["real_time"] * units[run.get("time_unit", "ns")]


# --- What each chart shows: a row per method, its benchmark's name, its peer's and memcpy's ----------------
# Pictures are compared by pixels per second (the benchmarks count pixels), text by time on the same input.

COMPOSER_SIZES = {SMALL: "256x256", LARGE: "3840x2160"}
COMPOSER_ROWS = [
    # label, ours, peer
    ("copy 32 → 32", "plug-in copy 32/32", "libyuv ARGBCopy 32/32"),
    ("copy 32 → 24", "plug-in copy 32/24", "libyuv ARGBToRGB24 32/24"),
    ("copy 24 → 32", "plug-in copy 24/32", "libyuv RGB24ToARGB 24/32"),
    ("copy 24 → 24", "plug-in copy 24/24", "pixman SRC 24/24"),
    ("mask combine 32/32/32", "plug-in mask 32/32/32", "pixman OVER ca 32"),
    ("mask combine 24/24/24", "plug-in mask 24/24/24", "libyuv BlendPlane 24/24/24"),
    ("fore colour 32 → 32", "plug-in fore colour 32/32", "pixman OVER ca 32"),
    ("mask colour 32 → 32", "plug-in mask colour 32/32", "libyuv ARGBInterpolate 32/32"),
]

PIXELMEMORY_SIZES = COMPOSER_SIZES
PIXELMEMORY_ROWS = [
    # label, conversion, peer
    ("RGB block → picture", "UnpackRGB", "RAWToARGB"),
    ("BGRA block → picture", "UnpackBGRA", "ARGBCopy"),
    ("picture → RGB block", "PackRGB", "ARGBToRAW"),
    ("picture → ARGB block", "PackARGB", "ARGBToBGRA"),
    ("picture → BGRA block", "PackBGRA", "ARGBCopy"),
    ("picture → red channel", "ChannelR", "ARGBExtractAlpha"),
    ("grey block → picture", "Grey", "J400ToARGB"),
]

TEXT_SIZES = {SMALL: "4096", LARGE: "16777216"}
# label, program, ours, peers (the fastest counts; none: memcpy only)
TEXT_ROWS = [
    ("StringXOR, 1-byte key", "coders", "StringXOR.key1", []),
    ("StringXOR, 4-byte key", "coders", "StringXOR.key4", ["xor-loop.key4"]),
    ("EncodingToHex", "coders", "EncodingToHex", ["hex-table-loop", "boost-hex", "absl-BytesToHexString"]),
    ("DecodingFromHex", "coders", "DecodingFromHex", ["absl-HexStringToBytes", "boost-unhex"]),
    ("EncodingToURL", "coders", "EncodingToURL", ["curl_easy_escape", "g_uri_escape_string"]),
    ("DecodingFromURL", "coders", "DecodingFromURL", ["curl_easy_unescape", "g_uri_unescape_string"]),
    ("EncodingToQuotedPrintable", "coders", "EncodingToQuotedPrintable", ["gmime-qp-encode"]),
    ("DecodingFromQuotedPrintable", "coders", "DecodingFromQuotedPrintable", ["gmime-qp-decode"]),
    ("CountOccurances", "coders", "CountOccurances", ["memmem-count", "string_view-count"]),
    ("StrCompBytes", "coders", "StrCompBytes", ["memcmp"]),
    ("EncodingToISO8859 (coder)", "markup", "Iso8859Encode/ours", ["Iso8859Encode/icu", "Iso8859Encode/iconv"]),
    ("DecodingFromISO8859 (coder)", "markup", "Iso8859Decode/ours", ["Iso8859Decode/icu", "Iso8859Decode/iconv"]),
    ("EncodingToCP1252 (coder)", "markup", "Cp1252Encode/ours", ["Cp1252Encode/icu", "Cp1252Encode/iconv"]),
    ("DecodingFromCP1252 (coder)", "markup", "Cp1252Decode/ours", ["Cp1252Decode/icu", "Cp1252Decode/iconv"]),
    ("EncodingToHTML (coder)", "markup", "HtmlEncode/ours", ["HtmlEncode/glib", "HtmlEncode/libxml2"]),
    ("RemoveHTMLTags (coder)", "markup", "TagRemoval/ours", ["TagRemoval/memcpy-new"]),
]


def ratio(faster, slower):
    return faster / slower if faster and slower else None


def composer_ratios(runs):
    def rate(name, size):
        run = runs.get(f"{name} @{COMPOSER_SIZES[size]}")
        return run.get("items_per_second") if run else None

    rows = []
    for label, ours, peer in COMPOSER_ROWS:
        rows.append((label, peer, {size: (ratio(rate(ours, size), rate(peer, size)),
                                          ratio(rate(ours, size), rate("memcpy 32-bit picture", size)))
                                   for size in (SMALL, LARGE)}))
    return rows


def pixelmemory_ratios(runs):
    # The kernels the library picks here: the best set's cached ones in cache, its streaming ones on the
    # large picture (every conversion there passes more than the streaming threshold).
    streaming = sorted({name.split("/")[2] for name in runs if name.split("/")[2:3] and
                        name.split("/")[2].endswith("-streaming")})
    best = streaming[0][: -len("-streaming")] if streaming else "plain"
    kernel = {SMALL: best, LARGE: f"{best}-streaming" if streaming else best}

    def rate(conversion, size, contender):
        run = runs.get(f"{conversion}/{PIXELMEMORY_SIZES[size]}/{contender}/real_time")
        return run.get("items_per_second") if run else None

    rows = []
    for label, conversion, peer in PIXELMEMORY_ROWS:
        rows.append((label, peer, {size: (ratio(rate(conversion, size, kernel[size]), rate(conversion, size, peer)),
                                          ratio(rate(conversion, size, kernel[size]), rate("Memcpy", size, "memcpy")))
                                   for size in (SMALL, LARGE)}))
    return rows, best


def text_ratios(programs):
    def time(program, name, size):
        run = programs[program].get(f"{name}/{TEXT_SIZES[size]}")
        return seconds(run) if run else None

    rows = []
    for label, program, ours, peers in TEXT_ROWS:
        values = {}
        for size in (SMALL, LARGE):
            own = time(program, ours, size)
            peer_times = [t for t in (time(program, peer, size) for peer in peers) if t]
            memcpy = time("coders", "memcpy", size)
            values[size] = (ratio(min(peer_times), own) if peer_times else None, ratio(memcpy, own))
        peer_names = " / ".join(peer.split("/")[-1] for peer in peers) if peers else "—"
        rows.append((label, peer_names, values))
    return rows


# --- Output -----------------------------------------------------------------------------------------------

def chart(rows, title, sizes, caption, path):
    """Two panels side by side, / peer and / memcpy, a pair of bars per method (small and large), each bar
    drawn from 1: to the right where ours is faster, to the left where it is slower."""
    plt.rcParams.update({"svg.fonttype": "none", "svg.hashsalt": "qzr-speed", "font.size": 9,
                         "font.family": "sans-serif"})
    height = 1.5 + 0.32 * len(rows)
    figure, axes = plt.subplots(1, 2, figsize=(9.5, height), sharey=True)
    positions = list(range(len(rows)))
    colours = {SMALL: "#4878a8", LARGE: "#e0923a"}
    for panel, (axis, heading) in enumerate(zip(axes, ("÷ the peer's rate", "÷ memcpy's rate"))):
        for offset, size in ((-0.19, SMALL), (0.19, LARGE)):
            values = [row[2][size][panel] for row in rows]
            shown = [(p + offset, value) for p, value in zip(positions, values) if value]
            axis.barh([p for p, _ in shown], [value - 1 for _, value in shown], left=1, height=0.36,
                      color=colours[size], label=sizes[size])
            for p, value in shown:
                axis.text(value * (1.06 if value >= 1 else 1 / 1.06), p, f"{value:.2g}", va="center",
                          ha="left" if value >= 1 else "right", fontsize=7)
        axis.set_xscale("log")
        axis.xaxis.set_major_locator(ticker.FixedLocator([0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100]))
        axis.xaxis.set_major_formatter(ticker.FuncFormatter(lambda value, _: f"{value:g}"))
        axis.xaxis.set_minor_locator(ticker.NullLocator())
        axis.axvline(1, color="#333333", linewidth=0.8)
        axis.set_title(heading, fontsize=9)
        axis.grid(axis="x", which="major", color="#dddddd", linewidth=0.6)
        axis.set_axisbelow(True)
        present = [row[2][size][panel] for row in rows for size in (SMALL, LARGE) if row[2][size][panel]]
        if present:
            axis.set_xlim(min(0.5, min(present) / 2.2), max(2.0, max(present) * 2.2))
    axes[0].set_yticks(positions)
    axes[0].set_yticklabels([row[0] for row in rows])
    axes[0].invert_yaxis()
    handles, labels = axes[0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="upper right", ncol=2, fontsize=8, frameon=False)
    figure.suptitle(title, fontsize=10, x=0.01, ha="left")
    figure.text(0.01, 0.01, "\n".join(textwrap.wrap(caption, 150)), fontsize=7, color="#444444", ha="left",
                va="bottom")
    figure.tight_layout(rect=(0, 0.06, 1, 0.97))
    figure.savefig(path, format="svg", metadata={"Date": None, "Creator": None})
    plt.close(figure)


def table(rows, sizes, peer_heading="peer"):
    def cell(value):
        return f"{value:.2f}" if value and value < 10 else (f"{value:.1f}" if value else "—")

    lines = [f"| method | {peer_heading} | {sizes[SMALL]}: ÷ peer | ÷ memcpy | {sizes[LARGE]}: ÷ peer | ÷ memcpy |",
             "|---|---|---|---|---|---|"]
    for label, peer, values in rows:
        lines.append(f"| {label} | {peer} | {cell(values[SMALL][0])} | {cell(values[SMALL][1])} | "
                     f"{cell(values[LARGE][0])} | {cell(values[LARGE][1])} |")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    contexts, runs = {}, {}
    for program in ("composer", "pixelmemory", "coders", "markup"):
        contexts[program], runs[program] = medians(source / f"{program}_bench.json")
    context = contexts["composer"]
    date = context["date"][:10]
    processor = context.get("processor", f"{context.get('num_cpus', '?')} processors")

    def caption(what):
        return (f"Measured {date} on {processor}; medians of interleaved repetitions, pinned to one processor. "
                f"Higher is faster; 1 is as fast. {what}")

    picture_sizes = {SMALL: "256 × 256", LARGE: "3840 × 2160"}
    text_sizes = {SMALL: "4 KiB", LARGE: "16 MiB"}
    target.mkdir(parents=True, exist_ok=True)

    composer = composer_ratios(runs["composer"])
    chart(composer, "ComposerPlugin: pixel rate of each method ÷ its peer's and ÷ memcpy's", picture_sizes,
          caption("memcpy: of a 32-bit picture of the same size."), target / "speed-ComposerPlugin.svg")
    pixelmemory, best = pixelmemory_ratios(runs["pixelmemory"])
    chart(pixelmemory, f"PixelMemoryPlugin: pixel rate of each conversion ({best}) ÷ its libyuv peer's and ÷ memcpy's",
          picture_sizes, caption("memcpy: of a 32-bit picture of the same size."), target / "speed-PixelMemoryPlugin.svg")
    text = text_ratios(runs)
    chart(text, "TextToolsPlugin: each method's speed ÷ its fastest peer's and ÷ memcpy's on the same text",
          text_sizes, caption("Methods through the simulated host, the whole call; (coder): the coder alone."),
          target / "speed-TextToolsPlugin.svg")

    print(f"Measured {date} on {processor}.\n")
    print("ComposerPlugin\n\n" + table(composer, picture_sizes) + "\n")
    print(f"PixelMemoryPlugin ({best})\n\n" + table(pixelmemory, picture_sizes, "libyuv peer") + "\n")
    print("TextToolsPlugin\n\n" + table(text, text_sizes, "fastest peer"))


if __name__ == "__main__":
    main()
