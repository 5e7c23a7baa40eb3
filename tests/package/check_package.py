#!/usr/bin/python3
"""Checks the download that scripts/package.sh writes, as a user would find it.

    check_package.py --zip Z --version V --reference DIR --qzrhost EXE --wine WINE --objdump OBJDUMP

The zip holds exactly one folder qzr-plugins-V/ with the three DLLs, LICENSE, CHANGES.md, reference.html
and reference/ with the files of DIR as they stand, and nothing else. Each DLL is stripped (no
debug section), loads in a fresh Windows process (`qzrhost.exe list` under Wine) and carries the version
resource of version V; the HTML page needs nothing outside itself, holds every page and only the
elements its generator writes (check_reference_html.py). Every fault is
reported; the exit status is 1 when there was one.
"""
import argparse
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

from check_reference_html import check as check_page_elements

SHIPPED = ["ComposerPlugin", "PixelMemoryPlugin", "TextToolsPlugin"]
faults = []


def fault(text):
    faults.append(text)
    print(f"FAULT: {text}")


def check_listing(archive, top, reference):
    pages = sorted(page.name for page in reference.glob("*.md"))
    files = sorted(path.relative_to(reference).as_posix() for path in reference.rglob("*") if path.is_file())
    expected = {f"{top}/{name}.dll" for name in SHIPPED}
    expected |= {f"{top}/LICENSE", f"{top}/CHANGES.md", f"{top}/reference.html"}
    expected |= {f"{top}/reference/{file}" for file in files}
    present = {info.filename for info in archive.infolist() if not info.is_dir()}
    for name in sorted(present - expected):
        fault(f"the zip holds {name}, which it should not")
    for name in sorted(expected - present):
        fault(f"the zip lacks {name}")
    for file in files:
        name = f"{top}/reference/{file}"
        if name in present and archive.read(name) != (reference / file).read_bytes():
            fault(f"{name} is not docs/reference/{file} as it stands")
    return pages


def check_html(page, pages):
    text = page.read_text(encoding="utf-8")
    outside = re.findall(r"<link\b[^>]*|<script\b[^>]*|\bsrc\s*=\s*\"(?!data:)[^\"]*|@import[^;]*|href=\"(?!#)[^\"]*", text, re.I)
    if outside:
        fault(f"reference.html refers to files outside itself: {', '.join(sorted(set(outside))[:5])}")
    for markdown_page in pages:
        if f'<section id="page-{pathlib.Path(markdown_page).stem}">' not in text:
            fault(f"reference.html has no section for {markdown_page}")
    for page_fault in check_page_elements(text):
        fault(page_fault)


def check_dll(dll, args):
    name = dll.stem
    sections = subprocess.run([args.objdump, "-h", str(dll)], capture_output=True, text=True, check=True).stdout
    debug = sorted(set(re.findall(r"\s(\.debug\S*)\s", sections)))
    if debug:
        fault(f"{dll.name} still holds debug sections: {', '.join(debug)}")
    if ".rsrc" not in sections:
        fault(f"{dll.name} has no resource section")
    listed = subprocess.run([args.wine, args.qzrhost, "list", str(dll)], capture_output=True, text=True)
    output = listed.stdout.replace("\r", "")
    if listed.returncode != 0:
        fault(f"qzrhost.exe list {dll.name} failed ({listed.returncode}): {listed.stderr.strip()}")
        return
    expected_lines = [
        f"  version {args.version} (product {args.version})",
        f"  QZR plug-ins; {name}: ",
        "  Copyright (c) 2026 the QZR plug-ins authors. MIT licence.",
    ]
    for line in expected_lines:
        if line not in output:
            fault(f"qzrhost.exe list {dll.name} does not show \"{line.strip()}\":\n{output}")
    methods = re.search(r"^  (\d+) global methods:", output, re.M)
    if not methods or int(methods.group(1)) == 0:
        fault(f"{dll.name} registered no global method:\n{output}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("zip", "version", "reference", "qzrhost", "wine", "objdump"):
        parser.add_argument(f"--{option}", required=True)
    args = parser.parse_args()
    top = f"qzr-plugins-{args.version}"
    reference = pathlib.Path(args.reference)
    with zipfile.ZipFile(args.zip) as archive, tempfile.TemporaryDirectory() as unpacked:
        pages = check_listing(archive, top, reference)
        archive.extractall(unpacked)
        folder = pathlib.Path(unpacked) / top
        if (folder / "reference.html").is_file():
            check_html(folder / "reference.html", pages)
        for name in SHIPPED:
            if (folder / f"{name}.dll").is_file():
                check_dll(folder / f"{name}.dll", args)
    if faults:
        print(f"{len(faults)} fault(s) in {args.zip}")
        return 1
    print(f"{args.zip}: {len(SHIPPED)} DLLs of version {args.version} load and carry it; "
          f"reference.html and {len(pages)} pages; nothing else")
    return 0


if __name__ == "__main__":
    sys.exit(main())
