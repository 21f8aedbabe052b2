#!/usr/bin/env bash
# Runs every test of the engine and the screens again in a build of its own
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, where
# any report fails the run, and then fuzzes the reading of numbers for a
# minute. The build is made with clang, from the project's files alone, in
# build-asan/ beside them; a second run only rebuilds what changed.
#
# usage: tests/hardening/stage.sh [NORMAL_BUILD_DIR]   (the argument is not used)
#   KELUMO_FUZZ_SECONDS   how long to fuzz (60; 0 skips fuzzing)
#   KELUMO_SKIP_HARDENING=1   says so in one line and passes (CI's second
#                         run, in a Debian 13 root, after this one ran here)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$here/build-asan"
jobs=$(nproc 2>/dev/null || echo 2)

# shellcheck source=../../tools/lib/setup.sh
source "$here/tools/lib/setup.sh"

if [ "${KELUMO_SKIP_HARDENING:-0}" = 1 ]; then
    skipped "the sanitizer build, its tests and fuzzing" "KELUMO_SKIP_HARDENING=1"
    exit 0
fi

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
stage "Configuring the sanitizer build in $build" \
    cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
    -DKELUMO_BUILD_TESTS=ON -DKELUMO_BUILD_FUZZERS=ON -DKELUMO_BUILD_PACKAGING=OFF \
    -DKELUMO_DEBIAN_BUILD_FLAGS=OFF
stage "Building with the sanitizers (clang)" cmake --build "$build" --parallel "$jobs"

# Leaks are looked for at the end of every test program. Qt's offscreen
# platform and fontconfig free or keep reachable all they allocate, so no
# suppressions are needed.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

# The packaging tests, which only install and inspect files, are not built
# here. The tests on an X server load Qt's X11 platform with system
# libraries of its own: libxkbcommon-x11 calls strndup on names that end
# without a NUL, which the strict string checks report as reads past the
# buffer, and what the accessibility bridge's session bus connection keeps
# at exit differs from one release of Qt and libdbus to the next. They run
# without those two checks; leaks of the program's own are looked for in the
# offscreen run above, which drives the same screens.
stage "Every test under the sanitizers" \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --exclude-regex '^x11\.'
# The screen reader's test is about what Orca says, which the sanitizers
# only slow: the program's code it drives runs here in ScreenReader.*.
ASAN_OPTIONS="${ASAN_OPTIONS/strict_string_checks=1/strict_string_checks=0}:detect_leaks=0" \
    stage "The tests on an X server under the sanitizers" \
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --tests-regex '^x11\.' \
    --exclude-regex '^x11\.ScreenReader$'

fuzz_seconds=${KELUMO_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" != 0 ]; then
    stage "Fuzzing the reading of numbers for $fuzz_seconds s" \
        cmake --build "$build" --target fuzz_read
else
    skipped "fuzzing the reading of numbers" "KELUMO_FUZZ_SECONDS=0"
fi
