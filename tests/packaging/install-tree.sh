#!/usr/bin/env bash
# Installs the build into a staging folder under the prefix /usr, as a
# package build does, and checks what it laid out.
set -euo pipefail
cmake=$1 build=$2 staging=$3 expected=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$staging"
DESTDIR="$staging" "$cmake" --install "$build" --prefix /usr >/dev/null
prefix=$staging/usr
[ -d "$prefix" ] || fail "nothing was installed under /usr"

if ! diff -u --label expected --label installed \
        <(grep -v '^#' "$expected" | LC_ALL=C sort) \
        <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); then
    fail "the installed files are not the expected ones"
fi
if outside=$(cd "$staging" && find . -mindepth 1 -maxdepth 1 ! -name usr) && [ -n "$outside" ]; then
    fail "installed outside the prefix: $outside"
fi

[ "$(stat -c %a "$prefix/bin/kelumo")" = 755 ] || fail "bin/kelumo is not mode 755"
if wrong=$(find "$prefix/share" -type f ! -perm 644) && [ -n "$wrong" ]; then
    fail "data files not mode 644: $wrong"
fi
if readelf -d "$prefix/bin/kelumo" | grep -Eq 'RUNPATH|RPATH'; then
    fail "the installed program keeps a run path: $(readelf -d "$prefix/bin/kelumo" | grep -E 'RUNPATH|RPATH')"
fi
gzip -t "$prefix/share/man/man1/kelumo.1.gz" || fail "the manual page is not a gzip file"
echo "installed into $staging"
