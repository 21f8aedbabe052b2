#!/usr/bin/env bash
# Orca in the browser (tests/web/screen-reader.py): BROWSER (chromium or
# firefox) showing SITE, on an X server of its own under a window manager
# (tests/x11/x-session.sh), with Orca and its speech server beside any other
# of the machine, as the desktop's screen reader test isolates them
# (tests/x11/screen-reader.sh). KELUMO_TEST_SECONDS bounds its waits.
#
# usage: tests/web/screen-reader.sh BROWSER SITE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
KELUMO_TEST_SECONDS=${KELUMO_TEST_SECONDS:-150} KELUMO_SCREEN_READER_WALK="$here/tests/web/screen-reader.py" \
    bash "$here/tests/x11/x-session.sh" --window-manager bash "$here/tests/x11/screen-reader.sh" "$1" "$(cd "$2" && pwd)"
