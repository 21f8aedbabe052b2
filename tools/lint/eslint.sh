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
# shellcheck source=../lib/npm-cache.sh
. "$here/../lib/npm-cache.sh"
# npm and what it runs find Node by its name.
export PATH="/usr/bin:$PATH"

if [ "${1:-}" = --cached ]; then
    [ -e "$(npm_cache_folder lint-node "$here")/node_modules/.bin/eslint" ]
    exit
fi
if ! node -e 'const [major, minor] = process.versions.node.split(".").map(Number);
              process.exit(major > 18 || (major === 18 && minor >= 18) ? 0 : 1)'; then
    echo "eslint: ESLint 9 needs Node 18.18 or later, this is $(node --version)" >&2
    exit 1
fi
npm_cache_install lint-node "$here" node_modules/.bin/eslint
