# shellcheck shell=bash
# Node packages pinned by a package-lock.json, installed with `npm ci` once
# per lock file into ~/.cache/kelumo/NAME/<hash of the lock>/, a folder of
# an older lock file removed; no package runs a script of its own (none
# downloads a browser). Source it, then:
#
#   npm_cache_folder NAME DIR          the folder for DIR's lock file
#   npm_cache_install NAME DIR MARK    installs DIR's package.json and lock
#       unless the folder already holds MARK (a path inside it), then
#       prints the folder

npm_cache_folder() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/$1/$(sha256sum "$2/package-lock.json" | cut -c1-16)"
}

npm_cache_install() {
    local name=$1 dir=$2 mark=$3 cache folder staging old
    folder=$(npm_cache_folder "$name" "$dir")
    if [ ! -e "$folder/$mark" ]; then
        cache=$(dirname "$folder")
        mkdir -p "$cache"
        staging=$(mktemp -d "$cache/.staging-XXXXXX")
        cp "$dir/package.json" "$dir/package-lock.json" "$staging/"
        if ! (cd "$staging" && npm ci --ignore-scripts --no-audit --no-fund); then
            rm -rf "$staging"
            return 1
        fi
        rm -rf "$folder"
        mv "$staging" "$folder"
        for old in "$cache"/*; do
            if [ "$old" != "$folder" ]; then rm -rf "$old"; fi
        done
    fi
    echo "$folder"
}
