#!/usr/bin/env bash
# The Node packages of the black box's Firefox driver (tools/web/firefox.mjs:
# puppeteer-core, pinned with what it needs by tools/web/package-lock.json),
# installed with `npm ci` once per lock file into
# ~/.cache/kelumo/web-node/<hash>/, where tools/web/browsers.py finds them by
# the same hash; a folder of an older lock file is removed. Needs Node 18 or
# later and npm.
#
# usage: tools/web/drivers.sh   (prints the folder)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/web-node"
folder="$cache/$(sha256sum "$here/package-lock.json" | cut -c1-16)"

if [ ! -d "$folder/node_modules/puppeteer-core" ]; then
    if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 18 ? 0 : 1)'; then
        echo "drivers: puppeteer-core needs Node 18 or later, this is $(node --version)" >&2
        exit 1
    fi
    mkdir -p "$cache"
    staging=$(mktemp -d "$cache/.staging-XXXXXX")
    trap 'rm -rf "$staging"' EXIT
    cp "$here/package.json" "$here/package-lock.json" "$staging/"
    # No package runs a script of its own: none downloads a browser.
    (cd "$staging" && npm ci --ignore-scripts --no-audit --no-fund)
    rm -rf "$folder"
    mv "$staging" "$folder"
    trap - EXIT
    for old in "$cache"/*; do
        if [ "$old" != "$folder" ]; then rm -rf "$old"; fi
    done
fi
echo "$folder"
