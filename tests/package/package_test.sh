#!/usr/bin/env bash
# The package test: scripts/package.sh on the built Windows tree, then check_package.py on its zip.
#   package_test.sh <build tree> <output folder> <qzrhost.exe> <wine> <objdump>
# Skipped (exit 77) while the repository has no docs/reference/, which the package cannot do without.
set -euo pipefail
tree="$1" out="$2" qzrhost="$3" wine="$4" objdump="$5"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [[ ! -d "$root/docs/reference" ]]; then
    echo "SKIPPED: $root/docs/reference is missing: there is no method reference to package"
    exit 77
fi
rm -rf "$out"
printed="$("$root/scripts/package.sh" --no-build --tree "$tree" --out "$out")"
echo "$printed"
zip="$(grep -m1 '\.zip$' <<<"$printed")"
/usr/bin/python3 "$root/tests/package/check_package.py" --zip "$zip" --version "$(cat "$tree/qzr-version.txt")" \
    --reference "$root/docs/reference" --qzrhost "$qzrhost" --wine "$wine" --objdump "$objdump"
