#!/usr/bin/env bash
# Builds the source package with CPack: its configuration reads back without
# error, and it holds the tree's files directly under kelumo-<version>-Source/,
# without the repository or a build folder.
set -euo pipefail
cpack=$1 build=$2 out=$3 version=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" --config "$build/CPackSourceConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    fail "cpack failed"
fi
if grep -Eq 'CMake Error|Syntax error|Warning' "$out/cpack.log"; then
    cat "$out/cpack.log" >&2
    fail "cpack complained"
fi

top=kelumo-$version-Source
tarball=$out/$top.tar.xz
[ -f "$tarball" ] || fail "no $(basename "$tarball"); made: $(cd "$out" && ls)"
listing=$(tar -tJf "$tarball")
if strays=$(grep -v "^$top/" <<<"$listing") && [ -n "$strays" ]; then
    fail "outside $top/: $(head -n 5 <<<"$strays")"
fi
for file in CMakeLists.txt dev.sh drill/DecimalNumber.cpp packaging/linux/kelumo.desktop; do
    grep -Fxq "$top/$file" <<<"$listing" || fail "$top/$file is missing"
done
if unwanted=$(grep -E "^$top/(usr|\\.git|build[^/]*)(/|$)" <<<"$listing") && [ -n "$unwanted" ]; then
    fail "holds what it should not: $(head -n 5 <<<"$unwanted")"
fi
echo "$(basename "$tarball"): $(wc -l <<<"$listing") entries under $top/"
