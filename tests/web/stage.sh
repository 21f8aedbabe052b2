#!/usr/bin/env bash
# The browser build and its tests: first the names that the page, the
# program and the tests share, against their table (tests/web/contract.py);
# then the README's command, ./dev.sh web,
# as a newcomer runs it (what it needs from Debian, the static Qt for
# WebAssembly once per machine, the site, then the site served), until it
# prints its address: the page and the program fetched from there must be
# the site's files, byte for byte, and Ctrl+C must end it at once and
# cleanly; thirty pupils load the site from its server, nginx, at once
# (tests/web/classroom.py). Then the engine's tests for WebAssembly beside
# the site (tools/web/build.sh --tests) under Node, the black box of the
# site in Chromium, Firefox and WebKitGTK (tests/web/blackbox.py), whose
# Firefox driver comes from npm (tools/web/drivers.sh, cached), how the
# site arrives in Chromium (tests/web/loading.py): the splash at once, the
# second load, the load without the server, a new version; the kept copy
# against servers that misbehave (tests/web/kept.py), the bytes of a first
# and a second load (tests/web/download.py) and screens that grow back
# (tests/web/grow.py); last Orca in Chromium and in Firefox, keys alone, and
# WebKitGTK's AT-SPI tree (tests/web/screen-reader.sh). One line per stage;
# a failing stage prints the end of its log.
#
# The browser build is made on Debian 12, whose qt6-base source is that of
# its host Qt 6.4; elsewhere, or with KELUMO_SKIP_WEB=1, this says so in one
# line and passes.
#
# usage: tests/web/stage.sh [NORMAL_BUILD_DIR]   (the argument is not used)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=${KELUMO_WEB_BUILD_DIR:-$here/build-web}

# shellcheck source=../../tools/lib/setup.sh
. "$here/tools/lib/setup.sh"

release_tests "the browser build and its tests" KELUMO_SKIP_WEB web || exit 0

work=$(mktemp -d)
server=
# A server that a failure below leaves running is ended.
trap '[ -z "$server" ] || kill -TERM -- "-$server" 2>/dev/null; rm -rf "$work"' EXIT

# What ./dev.sh web has printed since last asked, as it comes.
shown=0
show_new() {
    local size
    size=$(stat -c %s "$work/web.out")
    if [ "$size" -gt "$shown" ]; then
        tail -c "+$((shown + 1))" "$work/web.out" | head -c "$((size - shown))"
        shown=$size
    fi
}

# ./dev.sh web serves on a free port (0), as another program may hold its
# own. With job control on, it runs in a process group of its own, as a
# terminal starts a command, and Ctrl+C's SIGINT goes to that group. Its
# address is the loopback's; with --lan, its lines for the pupils follow.
start_web() {
    local lan=
    [ "${1:-}" != --lan ] || lan=1
    : >"$work/web.out"
    shown=0
    set -m
    KELUMO_WEB_PORT=0 KELUMO_WEB_BUILD_DIR="$out" "$here/dev.sh" web "$@" >"$work/web.out" 2>&1 </dev/null &
    server=$!
    set +m
    address=
    until [ -n "$address" ] && { [ -z "$lan" ] || grep -q '^For the pupils: ' "$work/web.out"; }; do
        show_new
        address=$(grep -Eo -m1 'http://127\.0\.0\.1:[0-9]+/' "$work/web.out" || true)
        if ! kill -0 "$server" 2>/dev/null; then
            status=0
            wait "$server" || status=$?
            server=
            show_new
            echo "Browser: ./dev.sh web${1:+ $*} ended with status $status before it served the site" >&2
            exit 1
        fi
        sleep 0.2
    done
    sleep 0.2
    show_new
    said=$(wc -l <"$work/web.out")
}

# Ctrl+C. The wait's limit only tells a server that ends from one that the
# signal does not end.
stop_web() {
    kill -INT -- "-$server"
    for _ in $(seq 100); do
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$server" 2>/dev/null; then
        echo "Browser: ./dev.sh web${1:+ $*} still serves 10 s after Ctrl+C" >&2
        exit 1
    fi
    status=0
    wait "$server" || status=$?
    server=
    after=$(tail -n "+$((said + 1))" "$work/web.out")
    if [ "$status" -ne 0 ] || [ -n "$(tr -d '[:space:]' <<<"$after")" ]; then
        echo "Browser: after Ctrl+C ./dev.sh web${1:+ $*} ended with status $status, saying:" >&2
        echo "$after" >&2
        exit 1
    fi
    echo "Browser: Ctrl+C ended ./dev.sh web${1:+ $*} at once, with status 0"
}

stage "Browser: the names the page, the program and the tests share, against contract.js" \
    /usr/bin/python3 "$here/tests/web/contract.py" "$here"

start_web
export KELUMO_SETUP_LOG="$out/setup.log"

# The page and the program as a browser gets them, compressed as it asks,
# with the types the page needs (a WebAssembly program compiles as it
# downloads only when it comes as application/wasm). The program's name
# carries its hash; the page names it.
fetch_site() {
    /usr/bin/python3 - "$address" "$out/site" <<'PYTHON'
import gzip
import re
import sys
import urllib.request

import brotli

address, site = sys.argv[1:]


def check(name, kind):
    ask = urllib.request.Request(address + name, headers={"Accept-Encoding": "br, gzip"})
    with urllib.request.urlopen(ask, timeout=60) as reply:
        body, served, encoding = reply.read(), reply.headers.get_content_type(), reply.headers.get("Content-Encoding")
    decode = {"br": brotli.decompress, "gzip": gzip.decompress, None: bytes}[encoding]
    with open(site + "/" + name, "rb") as built:
        want = built.read()
    try:
        got = decode(body)
    except Exception as error:
        sys.exit("%s%s: %d bytes of %s that do not decode: %s" % (address, name, len(body), encoding, error))
    if got != want:
        sys.exit("%s%s: %d bytes (%s) that are not the site's %s (%d bytes)"
                 % (address, name, len(body), encoding or "as they are", name, len(want)))
    if served != kind:
        sys.exit("%s%s came as %s, not %s" % (address, name, served, kind))
    print("%s%s: the site's %d bytes, as %s, %s" % (address, name, len(want), served,
                                                  "in %d bytes of %s" % (len(body), encoding) if encoding else "not compressed"))
    return want


page = check("index.html", "text/html").decode()
programs = re.findall(r"""=\s*["']?([^"'\s>/]+\.wasm)\b""", page)
if not programs:
    sys.exit("%sindex.html names no .wasm file" % address)
check(programs[0], "application/wasm")
PYTHON
}
stage "Browser: index.html and the program as ./dev.sh web serves them" fetch_site
stage "Browser: thirty pupils at once from ./dev.sh web's server" /usr/bin/python3 "$here/tests/web/classroom.py" "$out/site"

stop_web

# For a class: the same site on the machine's network too, at the address
# it prints for the pupils (when the machine has one), as the loopback's.
start_web --lan
lan_page() {
    local pupils
    pupils=$(grep -Eo -m1 '^For the pupils: http://[0-9.]+:[0-9]+/' "$work/web.out" | cut -d' ' -f4 || true)
    if [ -z "$pupils" ]; then
        grep -m1 '^For the pupils: ' "$work/web.out"
        return 0
    fi
    /usr/bin/python3 - "$pupils" "$out/site/index.html" <<'PYTHON'
import sys
import urllib.request

address, page = sys.argv[1:]
with urllib.request.urlopen(address, timeout=30) as reply, open(page, "rb") as built:
    if reply.read() != built.read():
        sys.exit("%s: not the site's index.html" % address)
print("%s: the site's index.html" % address)
PYTHON
}
stage "Browser: ./dev.sh web --lan serves the pupils' address" lan_page
stop_web --lan

engine_tests() {
    ctest --test-dir "$out/drill-tests" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)"
}
stage "Browser: the engine's tests for WebAssembly" \
    env KELUMO_WEB_BUILD_DIR="$out" "$here/tools/web/build.sh" --tests
stage "Browser: the engine's tests under Node (32-bit size_t)" engine_tests
# npm comes with Node's own packages of nodejs; Debian's nodejs leaves it
# to a package of its own, which conflicts with those.
command -v npm >/dev/null || install_lists "$here/tools/deps/npm.txt"
stage "Browser: the Firefox driver, puppeteer-core from npm" "$here/tools/web/drivers.sh"
stage "Browser: black box of the site in Chromium, Firefox and WebKitGTK" \
    /usr/bin/python3 "$here/tests/web/blackbox.py" "$out/site" "$out/pictures"
stage "Browser: the splash at once, the second load, offline, a new version (Chromium)" \
    /usr/bin/python3 "$here/tests/web/loading.py" "$out/site"
stage "Browser: the kept copy opens whatever the network does (three engines)" \
    /usr/bin/python3 "$here/tests/web/kept.py" "$out/site"
stage "Browser: each file downloaded once, a second load asks for index.html alone (three engines)" \
    /usr/bin/python3 "$here/tests/web/download.py" "$out/site"
stage "Browser: screens grow back when the page does (three engines, a tablet turned)" \
    /usr/bin/python3 "$here/tests/web/grow.py" "$out/site"
for browser in chromium firefox; do
    stage "Browser: Orca in ${browser^} by keys alone (the menu said, each control named, arrows and Enter, each line once)" \
        bash "$here/tests/web/screen-reader.sh" "$browser" "$out/site"
done
stage "Browser: WebKitGTK's AT-SPI tree in reading order" bash "$here/tests/web/screen-reader.sh" webkit "$out/site"
