#!/usr/bin/env bash
# The arm64 build and its tests: the README's command, ./dev.sh arm64
# (tools/arm64/build.sh): in a cached Debian 12 cross root, the package, the
# whole suite under qemu-user, every screen compared with the amd64 build's,
# and the package installed with apt in a fresh arm64-enabled root. One line
# per stage; a failing stage prints the end of its log.
#
# It is made on an amd64 Debian 12, whose release the cross root is; on
# Debian 13 (where .ci/run's fresh trial tries everything else again),
# elsewhere, or with KELUMO_SKIP_ARM64=1, this says so in one line and passes.
#
# usage: tests/arm64/stage.sh [NORMAL_BUILD_DIR]
#   NORMAL_BUILD_DIR   the machine's build, whose pictures of the screens the
#                      arm64 ones must match (without it, an amd64 screenshot
#                      tool is built in the root)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# shellcheck source=../../tools/lib/setup.sh
. "$here/tools/lib/setup.sh"

release_tests "the arm64 build and its tests" KELUMO_SKIP_ARM64 arm64 || exit 0

export KELUMO_ARM64_COMPARE_WITH=${1:-}
exec "$here/dev.sh" arm64
