#!/usr/bin/env python3
"""The speed page's tables of `qzrhost time` (run by scripts/speed-dlls.sh, which builds both trees first).

    python3 scripts/speed_dlls.py ratios|small|pixelmemory|composer <build folder> <processor>

Runs each call natively (build/bench/bin/qzrhost) and with the DLLs under Wine
(build/windows/bin/qzrhost.exe), three times taken in turn, pinned to the processor, and prints the medians
as Markdown tables: `ratios`, the method's time over memcpy's (fastest batches) at 256 x 256 / 4 KiB and
3840 x 2160 / 16 MiB; `small`, one call's time and the host services' share of it on 16 x 16 and 64 x 64.
`pixelmemory` prints no medians but each of the three rounds: for every PixelMemoryPlugin method that writes
a memory block, native time / DLL time (fastest batches) at 256 x 256 and 3840 x 2160; `composer` the same
for ComposerPlugin's calls of the `ratios` table.
"""
import os
import re
import statistics
import subprocess
import sys

COMPOSER, PIXELMEMORY, TEXTTOOLS = "ComposerPlugin", "PixelMemoryPlugin", "TextToolsPlugin"
MASK_COMBINE = ("PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, "
                "DestY As Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, "
                "UseColours As Boolean) as boolean")
FORE_COLOUR = MASK_COMBINE.replace("Boolean)", "Boolean, ForeColour As Integer)")
MASK_COLOUR = MASK_COMBINE.replace("Boolean)", "Boolean, ForeColour As Integer, MaskColour As Integer)")
RUNS = 3
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def picture(width, height, depth=32):
    return f"picture:{width}x{height}" + ("" if depth == 32 else f"x{depth}")


def picture_calls(width, height):
    """label: (library, declaration, arguments), as the page's table of arguments gives them."""
    whole = ["0", "0", "0", "0", str(width), str(height)]
    p32, p24 = picture(width, height), picture(width, height, 24)
    pixels = width * height
    return {
        "copy 32-bit to 32-bit": (COMPOSER, "PictureCopyPixelFastQZR", [p32, p32] + whole),
        "copy 32-bit to 24-bit": (COMPOSER, "PictureCopyPixelFastQZR", [p24, p32] + whole),
        "mask combine, 24/24/24": (COMPOSER, MASK_COMBINE, [p24, p24, p24] + whole + ["false"]),
        "mask combine, 32/32/32": (COMPOSER, MASK_COMBINE, [p32, p32, p32] + whole + ["false"]),
        "mask colour, 32-bit": (COMPOSER, MASK_COLOUR, [p32, p32, "nil"] + whole + ["true", "-1", "0xFF0000"]),
        "fore colour, 32-bit": (COMPOSER, FORE_COLOUR, [p32, p32, "nil"] + whole + ["false", "0xFF0000"]),
        "picture to BGRA block": (PIXELMEMORY, "CopyBGRAtoMemoryblockQZR", [p32, f"block:{4 * pixels}", "0", "255"]),
        "picture to RGB block": (PIXELMEMORY, "CopyRGBtoMemoryblockQZR", [p32, f"block:{3 * pixels}", "0"]),
        "RGB block to new picture": (PIXELMEMORY, "MemoryblockRGBtoPictureQZR",
                                     [f"block:{3 * pixels}", "0", str(width), str(height)]),
    }


def block_writing_calls(width, height):
    """label: (library, declaration, arguments) for each picture method that writes a block, as timed by the
    `pixelmemory` table; the overloaded CopyARGBtoMemoryblockQZR is told apart by its arguments."""
    p32, pixels = picture(width, height), width * height
    calls = {}
    for layout in ("RGB", "BGR"):
        calls[f"picture to {layout} block"] = (PIXELMEMORY, f"Copy{layout}toMemoryblockQZR",
                                               [p32, f"block:{3 * pixels}", "0"])
    for layout in ("ARGB", "ABGR", "RGBA", "BGRA"):
        calls[f"picture to {layout} block"] = (PIXELMEMORY, f"Copy{layout}toMemoryblockQZR",
                                               [p32, f"block:{4 * pixels}", "0", "255"])
    for layout in ("XRGB", "XBGR", "RGBX", "BGRX"):
        calls[f"picture to {layout} block"] = (PIXELMEMORY, f"Copy{layout}toMemoryblockQZR",
                                               [p32, f"block:{4 * pixels}", "0"])
    calls["ARGB by endianness, big, kept"] = (PIXELMEMORY, "CopyARGBtoMemoryblockQZR",
                                              [p32, f"block:{4 * pixels}", "0", "false", "-1"])
    calls["ARGB by endianness, little, alpha"] = (PIXELMEMORY, "CopyARGBtoMemoryblockQZR",
                                                  [p32, f"block:{4 * pixels}", "0", "true", "255"])
    for channel in ("R", "G", "B"):
        calls[f"{channel} channel, 1 byte apart"] = (PIXELMEMORY, f"Copy{channel}toMemoryblockQZR",
                                                     [p32, f"block:{pixels}", "0", "1"])
    calls["R channel, 4 bytes apart"] = (PIXELMEMORY, "CopyRtoMemoryblockQZR", [p32, f"block:{4 * pixels}", "0", "4"])
    return calls


def text_calls(size):
    text = f"text:{size}"
    return {
        "`StrCompBytesQZR`": (TEXTTOOLS, "StrCompBytesQZR", [text, text]),
        "`StringXORQZR`, 4-byte key": (TEXTTOOLS, "StringXORQZR", [text, "abcd"]),
        "`EncodingToHexQZR`": (TEXTTOOLS, "EncodingToHexQZR", [text]),
        "`EncodingToURLQZR`": (TEXTTOOLS, "EncodingToURLQZR", [text]),
        "`EncodingToHTMLQZR`": (TEXTTOOLS, "EncodingToHTMLQZR", [text]),
        "`RemoveHTMLTagsQZR`": (TEXTTOOLS, "RemoveHTMLTagsQZR", [text]),
    }


def time_call(build, processor, tree, library, declaration, arguments):
    """(fastest batch in seconds, method time / memcpy time, host services' seconds per call), or None."""
    pinned = ["taskset", "-c", processor]
    if tree == "native":
        command = pinned + [f"{build}/bench/bin/qzrhost", "time", "--seconds", "0.3", library, declaration]
        env = None
    else:
        command = pinned + ["wine", f"{build}/windows/bin/qzrhost.exe", "time", "--seconds", "0.3", library,
                            declaration]
        env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY="")
    output = subprocess.run(command + arguments, capture_output=True, text=True, env=env).stdout
    fastest = re.search(r"fastest batch ([0-9.]+) (ns|us|ms|s)\)", output)
    if not fastest:
        sys.stderr.write(f"{tree}: {declaration} {' '.join(arguments)} was not timed:\n{output[-600:]}\n")
        return None
    to_memcpy = re.search(r"method time / memcpy time: ([0-9.]+)", output)
    host = re.search(r"calls per call, ([0-9.]+) (ns|us|ms) per call", output)
    return (float(fastest.group(1)) * UNITS[fastest.group(2)],
            float(to_memcpy.group(1)) if to_memcpy else None,
            float(host.group(1)) * UNITS[host.group(2)] if host else None)


def rounds(build, processor, calls):
    """(label, tree): time_call's figures of each of RUNS rounds, the calls taken in turn in each."""
    runs = {}
    for _ in range(RUNS):
        for label, (library, declaration, arguments) in calls.items():
            for tree in ("native", "windows"):
                figures = time_call(build, processor, tree, library, declaration, arguments)
                runs.setdefault((label, tree), []).append(figures)
    return runs


def medians(build, processor, calls):
    """(label, tree): the median of each of time_call's figures over RUNS runs, the calls taken in turn."""
    runs = rounds(build, processor, calls)
    result = {}
    for key, figures in runs.items():
        timed = [f for f in figures if f]
        result[key] = tuple(statistics.median(v for v in values if v is not None)
                            if any(v is not None for v in values) else None
                            for values in zip(*timed)) if timed else (None, None, None)
    return result


def ratio_text(value):
    if value is None:
        return "—"
    return f"{value:.2f}" if value < 10 else (f"{value:.1f}" if value < 100 else f"{value:.0f}")


def time_text(seconds):
    if seconds is None:
        return "—"
    if seconds < 1e-6:
        return f"{seconds * 1e9:.0f} ns"
    return f"{seconds * 1e6:.2f} µs" if seconds < 1e-3 else f"{seconds * 1e3:.2f} ms"


def composer_calls(width, height):
    """ComposerPlugin's calls of picture_calls, for the `composer` table."""
    return {label: call for label, call in picture_calls(width, height).items() if call[0] == COMPOSER}


def print_dll_rounds(build, processor, calls_of_size):
    """The `pixelmemory` or `composer` table: each round's native time / DLL time, and the times of the
    slowest round."""
    sizes = [(256, 256), (3840, 2160)]
    runs = {size: rounds(build, processor, calls_of_size(*size)) for size in sizes}
    print("| method | 256 × 256: native / DLL, rounds 1-3 | native, DLL | 3840 × 2160: native / DLL, rounds 1-3 "
          "| native, DLL |")
    print("|---|---|---|---|---|")
    for label in calls_of_size(*sizes[0]):
        cells = []
        for size in sizes:
            pairs = list(zip(runs[size][(label, "native")], runs[size][(label, "windows")]))
            ratios = [n[0] / w[0] if n and w else None for n, w in pairs]
            cells.append(" ".join(ratio_text(r) for r in ratios))
            timed = [(r, n[0], w[0]) for r, (n, w) in zip(ratios, pairs) if r is not None]
            slowest = min(timed) if timed else None
            cells.append(f"{time_text(slowest[1])}, {time_text(slowest[2])}" if slowest else "—")
        print(f"| {label} | " + " | ".join(cells) + " |")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("ratios", "small", "pixelmemory", "composer"):
        sys.exit(__doc__)
    table, build, processor = sys.argv[1:]
    if table == "pixelmemory":
        print_dll_rounds(build, processor, block_writing_calls)
    elif table == "composer":
        print_dll_rounds(build, processor, composer_calls)
    elif table == "ratios":
        labels = ["copy 32-bit to 32-bit", "mask combine, 32/32/32", "fore colour, 32-bit", "mask colour, 32-bit",
                  "picture to BGRA block", "picture to RGB block", "RGB block to new picture"]
        pictures = lambda width, height: {l: c for l, c in picture_calls(width, height).items() if l in labels}
        small = medians(build, processor, {**pictures(256, 256), **text_calls("4k")})
        large = medians(build, processor, {**pictures(3840, 2160), **text_calls("16M")})
        print("| call | 256 × 256 / 4 KiB: native | DLL under Wine | 3840 × 2160 / 16 MiB: native | DLL under Wine |")
        print("|---|---|---|---|---|")
        for label in labels + list(text_calls("4k")):
            cells = [ratio_text(figures[(label, tree)][1]) for figures in (small, large) for tree in ("native", "windows")]
            print(f"| {label} | " + " | ".join(cells) + " |")
    else:
        labels = ["copy 32-bit to 24-bit", "mask combine, 24/24/24", "mask combine, 32/32/32", "mask colour, 32-bit",
                  "fore colour, 32-bit", "picture to RGB block", "RGB block to new picture"]
        pictures = lambda width, height: {l: c for l, c in picture_calls(width, height).items() if l in labels}
        tiny, small = medians(build, processor, pictures(16, 16)), medians(build, processor, pictures(64, 64))
        print("| call | 16 × 16: native | DLL under Wine | 64 × 64: native | DLL under Wine |")
        print("|---|---|---|---|---|")
        for label in labels:
            cells = [f"{time_text(figures[(label, tree)][0])}, host {time_text(figures[(label, tree)][2])}"
                     for figures in (tiny, small) for tree in ("native", "windows")]
            print(f"| {label} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
