# shellcheck shell=bash
# Sourced by the scripts that build a Qt of their own (tools/windows/,
# tools/web/), after tools/lib/run-logged.sh:
#
#   qt_source WORK_DIR VERSION   fetches and unpacks Debian's qt6-base source
#                                of VERSION into WORK_DIR/src and prints the
#                                unpacked folder
#
# apt works through a configuration of its own: the system's sources with
# deb-src, in a private state folder under WORK_DIR, so the system's lists
# and sources are left as they are.
qt_source() {
    local work=$1 version=$2 apt="$1/apt" file dir
    rm -rf "$apt" "$work/src"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$work/src"
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        sed -e 's/^Types:.*/Types: deb-src/' "$file" >"$apt/parts/$(basename "$file")"
    done
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
        | sed -n -e 's/^deb \(.*\)/deb-src \1/p' >"$apt/sources.list" || true
    local options=(
        -o "Dir::Etc::sourcelist=$apt/sources.list"
        -o "Dir::Etc::sourceparts=$apt/parts"
        -o "Dir::State::Lists=$apt/lists"
        -o "Dir::Cache=$apt/cache"
        -o "APT::Sandbox::User=root"
    )
    run apt-get "${options[@]}" update
    (cd "$work/src" && run apt-get "${options[@]}" source "qt6-base=$version")
    dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
    if [ -z "$dir" ]; then
        echo "$(basename "$0"): no qt6-base source unpacked in $work/src" >&2
        exit 1
    fi
    echo "$dir"
}
