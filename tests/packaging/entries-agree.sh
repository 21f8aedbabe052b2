#!/usr/bin/env bash
# The installed menu entry, AppStream data, icons and program name one another
# consistently, and the AppStream data's newest release is this version.
set -euo pipefail
prefix=$1 version=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

desktop_files=("$prefix"/share/applications/*.desktop)
[[ ${#desktop_files[@]} -eq 1 && -f ${desktop_files[0]} ]] || fail "expected one menu entry"
desktop=${desktop_files[0]}
key() { sed -n "s/^$1=//p" "$desktop"; }

exec_line=$(key Exec)
program=${exec_line%% *}
[[ -n $program && -x $prefix/bin/$program ]] || fail "Exec=$exec_line names no installed program"

icon=$(key Icon)
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no scalable icon"
for dir in "$prefix"/share/icons/hicolor/*x*/apps; do
    [ -f "$dir/$icon.png" ] || fail "Icon=$icon is missing from $dir"
done

metainfo_files=("$prefix"/share/metainfo/*.metainfo.xml)
[[ ${#metainfo_files[@]} -eq 1 && -f ${metainfo_files[0]} ]] || fail "expected one AppStream file"
metainfo=${metainfo_files[0]}
# An element of the component itself, not one of the same name nested in
# another (the developer's <name>).
element() {
    sed -n -e '/<developer[ >]/,/<\/developer>/d' -e "s:.*<$1>\([^<]*\)</${1%% *}>.*:\1:p" "$metainfo"
}

id=$(element id)
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$(basename "$metainfo") does not carry the id $id"
launchable=$(element 'launchable type="desktop-id"')
[ "$launchable" = "$(basename "$desktop")" ] || fail "launchable $launchable is not the menu entry $(basename "$desktop")"
binary=$(element binary)
[ "$binary" = "$program" ] || fail "provided binary $binary is not the program $program"
[ "$(element name)" = "$(key Name)" ] || fail "AppStream name $(element name) is not Name=$(key Name)"

newest=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)
[ "$newest" = "$version" ] || fail "newest AppStream release is $newest, the project is $version"
echo "menu entry, AppStream data and icons agree"
