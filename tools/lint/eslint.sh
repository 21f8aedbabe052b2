#!/usr/bin/env bash
# ESLint and what eslint.config.js takes from npm, pinned by
# tools/lint/package-lock.json, installed with `npm ci` once per lock file
# into ~/.cache/kelumo/lint-node/<hash>/; a folder of an older lock file is
# removed. Runs Debian's Node (/usr/bin/node, 18.18 or later) and npm.
#
# usage: tools/lint/eslint.sh [--cached]
#   prints the folder, whose node_modules eslint.config.js finds through
#   NODE_PATH; with --cached, installs nothing and says by its status (0 or
#   1) whether the folder is there
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/lint-node"
folder="$cache/$(sha256sum "$here/package-lock.json" | cut -c1-16)"
# npm and what it runs find Node by its name.
export PATH="/usr/bin:$PATH"

if [ "${1:-}" = --cached ]; then
    [ -e "$folder/node_modules/.bin/eslint" ]
    exit
fi
if [ ! -e "$folder/node_modules/.bin/eslint" ]; then
    if ! node -e 'const [major, minor] = process.versions.node.split(".").map(Number);
                  process.exit(major > 18 || (major === 18 && minor >= 18) ? 0 : 1)'; then
        echo "eslint: ESLint 9 needs Node 18.18 or later, this is $(node --version)" >&2
        exit 1
    fi
    mkdir -p "$cache"
    staging=$(mktemp -d "$cache/.staging-XXXXXX")
    trap 'rm -rf "$staging"' EXIT
    cp "$here/package.json" "$here/package-lock.json" "$staging/"
    (cd "$staging" && npm ci --ignore-scripts --no-audit --no-fund)
    rm -rf "$folder"
    mv "$staging" "$folder"
    trap - EXIT
    for old in "$cache"/*; do
        if [ "$old" != "$folder" ]; then rm -rf "$old"; fi
    done
fi
echo "$folder"
