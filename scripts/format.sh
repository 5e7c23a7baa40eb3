#!/usr/bin/env bash
# Lays out every C++ file of the repository as .clang-format says (clang-format, Debian's package of that
# name), or with --check only lists the files that differ from that layout and exits 1 when there are any.
#   scripts/format.sh [--check]
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

check=false
case "${1:-}" in
    "") ;;
    --check) check=true ;;
    *) qzr_die "usage: scripts/format.sh [--check]" ;;
esac
command -v clang-format >/dev/null || qzr_die "clang-format is missing: scripts/setup.sh native installs it"
cd "$QZR_ROOT"
# The files git tracks; in a copy without git's records, every C++ file outside build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
if ! $check; then
    clang-format -i -- "${files[@]}"
    exit 0
fi
differ=()
for file in "${files[@]}"; do
    clang-format -- "$file" | cmp -s - "$file" || differ+=("$file")
done
if ((${#differ[@]} > 0)); then
    printf 'not laid out as .clang-format says (scripts/format.sh lays them out):\n'
    printf '  %s\n' "${differ[@]}"
    exit 1
fi
echo "${#files[@]} files laid out as .clang-format says"
