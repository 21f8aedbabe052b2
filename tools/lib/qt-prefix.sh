# shellcheck shell=bash
# forget_other_qt BUILD_DIR PREFIX: a build folder that names another
# static Qt than PREFIX beside it (one that an earlier version of the Qt
# scripts made, since replaced) is configured anew: its toolchain and Qt's
# place are fixed at the first configuration and would still name the old.
forget_other_qt() {
    local cache=$1/CMakeCache.txt cached
    [ -e "$cache" ] || return 0
    cached=$(dirname "$2")
    if grep -oF "$cached/" "$cache" >/dev/null \
        && grep -o "$cached/[^/;:\"]*" "$cache" | grep -qvxF "$2"; then
        rm -rf "$cache" "$1/CMakeFiles"
    fi
}
