#!/usr/bin/env bash
# The pictures of the method reference: generates small input pictures (scripts/reference-pictures.py,
# nothing downloaded), runs each picture method on them with the natively built qzrhost, and writes the
# inputs and results as PNG files into docs/reference/pictures/, which the reference pages link.
#   scripts/reference-pictures.sh
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$QZR_ROOT/scripts/setup.sh" native
qzr_build native qzrhost qzr_plugins

qzrhost="$QZR_BUILD/native/bin/qzrhost"
pictures="$QZR_ROOT/docs/reference/pictures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$pictures"
python3 "$QZR_ROOT/scripts/reference-pictures.py" "$work"
for input in landscape rings soft-mask shape; do cp "$work/$input.png" "$pictures/$input.png"; done

# call <picture written by the call> <its name in pictures/> <library> <method> [arguments...]:
# runs one call with --out and keeps the picture it wrote (result.png, or argN.png for a changed argument)
# or, for a block it wrote, the block's file (argN.bin) in the work folder.
call() {
    local written="$1" name="$2"
    shift 2
    rm -rf "$work/out"
    "$qzrhost" call "$@" --out "$work/out" >"$work/call.log" || { cat "$work/call.log" >&2; qzr_die "call failed: $*"; }
    grep -q -- '-> boolean false\|-> picture nil' "$work/call.log" && { cat "$work/call.log" >&2; qzr_die "refused: $*"; }
    case "$written" in
        *.png) cp "$work/out/$written" "$pictures/$name" ;;
        *.bin) cp "$work/out/$written" "$work/$name" ;;
    esac
    qzr_say "${name}: $2"
}

landscape="png:$work/landscape.png"
rings="png:$work/rings.png"

# ComposerPlugin: the landscape is the destination of every call.
call arg1.png copy.png ComposerPlugin PictureCopyPixelFastQZR "$landscape" "$rings" 16 16 16 16 32 32
call arg1.png combine-mask.png ComposerPlugin Picture.CombineQZR "$landscape" "$rings" "png:$work/soft-mask.png" \
    0 0 0 0 64 64 false
call arg1.png combine-fore-colour.png ComposerPlugin PictureCombineQZR "$landscape" "png:$work/shape.png" nil \
    0 0 0 0 64 64 false 0xC01010
call arg1.png combine-mask-colour.png ComposerPlugin PictureCombineQZR "$landscape" "$rings" nil \
    0 0 0 0 64 64 true -1 0x808080

# PixelMemoryPlugin: the landscape's RGB bytes read as RGB and as BGR; a grey ramp three ways.
call result.png block-rgb.png PixelMemoryPlugin MemoryblockRGBtoPictureQZR "file:$work/landscape.rgb" 0 64 64
call result.png block-rgb-as-bgr.png PixelMemoryPlugin MemoryblockBGRtoPictureQZR "file:$work/landscape.rgb" 0 64 64
ramp="file:$work/ramp.grey"
call result.png grey.png PixelMemoryPlugin MemoryblockGrayToPictureQZR "$ramp" 0 64 64 1
call result.png grey-scaled.png PixelMemoryPlugin MemoryblockGrayToPictureQZR "$ramp" 0 64 64 1 256 205 154
red="" green="" blue=""
for i in $(seq 0 255); do
    distance=$((i > 128 ? i - 128 : 128 - i))
    red+="$i," green+="$((255 - i))," blue+="$((distance * 2 > 255 ? 255 : distance * 2)),"
done
# The array declared Blue() feeds green and the one declared Green() feeds blue.
call result.png grey-tables.png PixelMemoryPlugin MemoryblockGrayToPictureQZR "$ramp" 0 64 64 1 \
    "array:${red%,}" "array:${green%,}" "array:${blue%,}"

# A picture into a block and back; each channel into a block of its own, shown as grey.
call arg2.bin packed.rgb PixelMemoryPlugin Picture.CopyRGBtoMemoryblockQZR "$landscape" block:12288 0
call result.png pack-rgb.png PixelMemoryPlugin MemoryblockRGBtoPictureQZR "file:$work/packed.rgb" 0 64 64
for channel in R G B; do
    call arg2.bin "channel.$channel" PixelMemoryPlugin "Picture.Copy${channel}toMemoryblockQZR" "$landscape" block:4096 0 1
    lower="$(tr RGB rgb <<<"$channel")"
    call result.png "channel-$lower.png" PixelMemoryPlugin MemoryblockGrayToPictureQZR "file:$work/channel.$channel" 0 64 64 1
done

qzr_say "pictures in ${pictures#"$QZR_ROOT"/}: $(du -sh "$pictures" | cut -f1)"
