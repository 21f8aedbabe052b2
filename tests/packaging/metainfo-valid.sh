#!/usr/bin/env bash
# The AppStream data passes the release's own validator, strictly: a hint,
# warning or error fails. The one info accepted is that AppStream does not
# know the reserved domain .invalid. AppStream 1.0 names the developer in a
# <developer> element; the validator of 0.16 (Debian 12) predates it and is
# given the same file with that element in its own form, <developer_name>.
set -euo pipefail
appstreamcli=$1 metainfo=$2 work=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

version=$("$appstreamcli" --version | sed -n 's/^AppStream version: *//p')
[ -n "$version" ] || fail "no version from $appstreamcli"
echo "AppStream $version"

checked=$metainfo
if [ "${version%%.*}" -lt 1 ]; then
    grep -q '<developer[ >]' "$metainfo" || fail "no <developer> element"
    mkdir -p "$work"
    checked=$work/$(basename "$metainfo")
    sed -e '/<developer[ >]/,/<\/developer>/{s:.*<name>\([^<]*\)</name>.*:  <developer_name>\1</developer_name>:p;d}' \
        "$metainfo" >"$checked"
    grep -q '<developer_name>' "$checked" || fail "the developer's name was not found"
fi
"$appstreamcli" validate --no-net --strict --override=cid-maybe-not-rdns=pedantic "$checked"
