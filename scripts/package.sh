#!/usr/bin/env bash
# Builds the Windows tree in Release and writes the download: dist/qzr-plugins-<version>-win32.zip with
# the three DLLs (stripped), the method reference (docs/reference/ as it stands, and one self-contained
# HTML page made from its *.md), LICENSE and CHANGES.md, in one folder qzr-plugins-<version>/. Prints the zip's path,
# its size and each DLL's size.
#   scripts/package.sh [--no-build] [--tree DIR] [--out DIR]
#     --no-build   package the DLLs of the tree as they are built (the package test does)
#     --tree DIR   the Windows build tree (build/windows by default); it must be a Release tree
#     --out DIR    where the zip goes (dist/ by default)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

shipped=(ComposerPlugin PixelMemoryPlugin TextToolsPlugin)
reference="$QZR_ROOT/docs/reference"
tree="$QZR_BUILD/windows"
out="$QZR_ROOT/dist"
build=true
while (($# > 0)); do
    case "$1" in
        --no-build) build=false ;;
        --tree) tree="$(realpath -m "${2:?--tree needs a folder}")"; shift ;;
        --out) out="$(realpath -m "${2:?--out needs a folder}")"; shift ;;
        *) qzr_die "unknown argument '$1' (see the top of $0)" ;;
    esac
    shift
done

[[ -d "$reference" ]] || qzr_die "$reference is missing: the package holds the method reference, which lives there"
compgen -G "$reference/*.md" >/dev/null || qzr_die "$reference holds no *.md page"
[[ -f "$reference/installing.md" ]] || qzr_die "$reference/installing.md is missing: the package needs its installation page"

"$QZR_ROOT/scripts/setup.sh" windows package
if $build; then
    [[ "$tree" == "$QZR_BUILD/windows" ]] || qzr_die "--tree is for --no-build: the build makes build/windows"
    qzr_build windows "${shipped[@]}"
fi
[[ -f "$tree/CMakeCache.txt" ]] || qzr_die "$tree is not a build tree"
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$tree/CMakeCache.txt" || qzr_die "$tree is not a Release tree"
version="$(cat "$tree/qzr-version.txt")"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || qzr_die "no version in $tree/qzr-version.txt"
strip_tool="$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$tree/CMakeCache.txt")"
[[ -x "$strip_tool" ]] || qzr_die "no strip tool in $tree/CMakeCache.txt"

name="qzr-plugins-$version"
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
folder="$staging/$name"
mkdir -p "$folder/reference"
for plugin in "${shipped[@]}"; do
    dll="$tree/plugins/$plugin.dll"
    [[ -f "$dll" ]] || qzr_die "$dll is not built"
    "$strip_tool" --strip-all -o "$folder/$plugin.dll" "$dll"
done
cp "$QZR_ROOT/LICENSE" "$QZR_ROOT/CHANGES.md" "$folder/"
cp -R "$reference/." "$folder/reference/"  # the pages and what they show (pictures), as they stand
/usr/bin/python3 "$QZR_ROOT/scripts/reference_html.py" "$version" "$folder/reference.html" "$reference"

mkdir -p "$out"
zip="$out/$name-win32.zip"
rm -f "$zip"
/usr/bin/python3 - "$staging" "$zip" <<'PYTHON'
import os, sys, zipfile
root, zip_path = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as archive:
    for folder, subfolders, files in os.walk(root):
        subfolders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            archive.write(path, os.path.relpath(path, root))
PYTHON

size() { stat -c %s "$1"; }
echo "$zip"
echo "  zip: $(size "$zip") bytes"
for plugin in "${shipped[@]}"; do
    echo "  $plugin.dll: $(size "$folder/$plugin.dll") bytes"
done
