#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its name, control fields
# and contents.
set -euo pipefail
cpack=$1 build=$2 out=$3 expected=$4 version=$5

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    fail "cpack failed"
fi

debs=("$out"/kelumo_"${version}"_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "not one kelumo_${version}_*.deb; made: $(cd "$out" && ls ./*.deb 2>/dev/null)"
deb=${debs[0]}
# The architecture is that of the program inside, as dpkg names it (a cross
# build's package is not the machine's).
dpkg-deb -x "$deb" "$out/root"
machine=$(readelf -h "$out/root/usr/bin/kelumo" | sed -n 's/^ *Machine: *//p')
case "$machine" in
    "Advanced Micro Devices X86-64") arch=amd64 ;;
    AArch64) arch=arm64 ;;
    *) fail "a program for $machine, which this test has no Debian name for" ;;
esac
[ "$(basename "$deb")" = "kelumo_${version}_${arch}.deb" ] || fail "$(basename "$deb") holds a program for $arch"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kelumo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = education ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || fail "the description has no long part"
if long=$(field Description | awk 'length > 80') && [ -n "$long" ]; then
    fail "description lines longer than 80 characters: $long"
fi

depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/ *| */\n/g; s/, */\n/g' <<<"$depends")
# Qt's libraries by the names this release gives their packages (Debian 13
# has libqt6core6t64 where Debian 12 has libqt6core6).
owner() { dpkg-query -S "$1" | sed -n '1s/:.*//p'; }
qt_packages=$(for library in Core Gui Widgets; do owner "*/libQt6$library.so.6"; done)
for needed in libc6 libstdc++6 $qt_packages fonts-noto-core fonts-noto-ui-core qt6-translations-l10n; do
    grep -Fxq "$needed" <<<"$names" || fail "Depends lacks $needed: $depends"
done

listing=$(dpkg-deb -c "$deb")
if strangers=$(awk '$2 != "root/root"' <<<"$listing") && [ -n "$strangers" ]; then
    fail "files not owned by root: $strangers"
fi
if ! diff -u --label expected --label packaged \
        <(grep -v '^#' "$expected" | LC_ALL=C sort) \
        <(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's|^\./usr/||' | LC_ALL=C sort); then
    fail "the packaged files are not the expected ones"
fi

# The changelog's newest entry is this version's.
changelog_version=$(gzip -dc "$out/root/usr/share/doc/kelumo/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, not $version"

if readelf -S "$out/root/usr/bin/kelumo" | grep -q '\.debug_info'; then
    fail "the packaged program is not stripped"
fi
echo "$(basename "$deb"): Depends: $depends"
