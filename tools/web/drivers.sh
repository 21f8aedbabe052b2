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
# shellcheck source=../lib/npm-cache.sh
. "$here/../lib/npm-cache.sh"

if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 18 ? 0 : 1)'; then
    echo "drivers: puppeteer-core needs Node 18 or later, this is $(node --version)" >&2
    exit 1
fi
npm_cache_install web-node "$here" node_modules/puppeteer-core
