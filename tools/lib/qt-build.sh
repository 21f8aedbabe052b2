# shellcheck shell=bash
# The steps of the scripts that build a static Qt of their own
# (tools/windows/build-qt.sh, tools/web/build-qt.sh), from Debian's
# qt6-base source of the host's Qt version with the host's Qt tools
# (QT_HOST_PATH=/usr), together with GoogleTest; source it after setting
# $jobs, and call the steps in this order:
#
#   qt_build_begin NAME ARG DEFAULT_WORK FILE...
#       finds the prefix, ~/.cache/kelumo/NAME/<version>-<hash>/, keyed by
#       the host's Qt version and a hash of the FILEs (the script and its
#       toolchain file), of this file and of those it reads. ARG is the
#       script's argument: with --cached the script ends here, with status 0
#       when the prefix is complete and 1 when not; a complete prefix ends
#       it too, printing the prefix. Otherwise it fetches the source into
#       the work folder ARG (DEFAULT_WORK when ARG is empty), whose
#       build-qt.log every step appends to, and makes the staging folder
#       anew: sets $qt_source_dir and $qt_staging
#   qt_build_qt TOOLCHAIN OPTION...      configures, builds and installs Qt
#                                        into the staging folder
#   qt_build_gtest TOOLCHAIN OPTION...   the same for GoogleTest, from
#                                        Debian's /usr/src/googletest
#   qt_build_end                         puts the staging folder, marked
#       complete, in the prefix's place, removes the Qts that earlier
#       versions of the scripts left in NAME, and prints the prefix
#
# The build never shows in the prefix before it is complete, so that a
# build that fails or is stopped leaves no Qt to be taken for a whole one.

qt_build_lib=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=qt-features.sh
. "$qt_build_lib/qt-features.sh"

qt_build_begin() {
    local name=$1 arg=$2 default_work=$3 version key
    shift 3
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    key=$(cat "$@" "$qt_build_lib/qt-build.sh" "$qt_build_lib/qt-source.sh" "$qt_build_lib/qt-features.sh" \
        | sha256sum | cut -c1-12)
    qt_cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelumo/$name"
    qt_prefix="$qt_cache/${version%%+*}-$key"
    if [ "$arg" = --cached ]; then
        [ -e "$qt_prefix/.complete" ]
        exit
    fi
    if [ -e "$qt_prefix/.complete" ]; then
        echo "$qt_prefix"
        exit 0
    fi

    qt_work=$(mkdir -p "${arg:-$default_work}" && cd "${arg:-$default_work}" && pwd)
    # shellcheck disable=SC2034  # run-logged.sh's run appends to $log
    log="$qt_work/build-qt.log"
    : >"$log"
    # shellcheck source=run-logged.sh
    . "$qt_build_lib/run-logged.sh"
    # shellcheck source=qt-source.sh
    . "$qt_build_lib/qt-source.sh"
    qt_source_dir=$(qt_source "$qt_work" "$version")
    qt_host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep -m1 '/cmake/Qt6/Qt6Config.cmake$')")")

    qt_staging="$qt_prefix.partial"
    rm -rf "$qt_staging" "$qt_work/qt-build" "$qt_work/gtest-build"
    mkdir -p "$qt_cache" "$qt_staging"
}

# Configures, builds and installs one CMake project into the staging folder.
qt_build_project() {
    local source=$1 build=$2 toolchain=$3
    shift 3
    run cmake -S "$source" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$qt_staging" \
        "$@"
    run cmake --build "$build" --parallel "$jobs"
    run cmake --install "$build"
}

qt_build_qt() {
    local toolchain=$1
    shift
    qt_build_project "$qt_source_dir" "$qt_work/qt-build" "$toolchain" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$qt_host_cmake" "$@"
}

qt_build_gtest() {
    local toolchain=$1
    shift
    qt_build_project /usr/src/googletest "$qt_work/gtest-build" "$toolchain" -DCMAKE_BUILD_TYPE=Release "$@"
}

qt_build_end() {
    local old
    touch "$qt_staging/.complete"
    rm -rf "$qt_prefix"
    mv "$qt_staging" "$qt_prefix"
    for old in "$qt_cache"/*; do
        [ "$old" = "$qt_prefix" ] || [ ! -e "$old/.complete" ] || rm -rf "$old"
    done
    echo "$qt_prefix"
}
