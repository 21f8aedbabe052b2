#!/usr/bin/env bash
# Each fixed-size icon is a PNG of the size its folder names.
set -euo pipefail
prefix=$1
shift

fail() { echo "FAIL: $*" >&2; exit 1; }

for size in "$@"; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/kelumo.png
    [ -f "$png" ] || fail "$png is missing"
    # Signature, then the IHDR chunk: length, type, width, height.
    header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    [ "${header:24:8}" = 49484452 ] || fail "$png has no IHDR chunk first"
    width=$((16#${header:32:8}))
    height=$((16#${header:40:8}))
    [[ $width -eq $size && $height -eq $size ]] || fail "$png is ${width}x${height}, not ${size}x${size}"
    echo "$png: ${width}x${height}"
done
