#!/usr/bin/python3
"""What each engine downloads, from the site's nginx (server.py): a first
load in a fresh profile asks for each file once, and comes to at most
3.2 MB (WebKitGTK takes no brotli over plain HTTP: gzip); once its files
are kept, a second load asks the server for index.html alone. In Chromium
and Firefox through their drivers; in WebKitGTK as a pupil's browser runs
it, its MiniBrowser started on its own with a profile of its own, since
WebKitWebDriver's session keeps no HTTP cache at all (there, in turn, the
page hands the program and the script to its worker itself, and the
splash's picture alone may come twice, AGAIN; its worker's script is
asked for again a second after each navigation, the browser's own check).
One line per engine with the bytes of each load.

usage: download.py SITE_DIR [ENGINE...]"""

import collections
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
from blackbox import Session  # noqa: E402
from browsers import ENGINES, Failure, XServer, end_group, environment  # noqa: E402
from loading import wait_kept  # noqa: E402
from server import Server  # noqa: E402
from texts import check, report  # noqa: E402

FIRST_LOAD_BYTES = 3.2e6
# What an engine's driver session still asks for twice: WebKitGTK's page
# shows the splash's picture from a request of its own, which the worker,
# with no HTTP cache to find it in, makes again.
AGAIN = {"WebKitGTK": re.compile(r"/splash\.[0-9a-f]{12}\.png")}


def asked(server):
    """(path, status, bytes) of each request since the last clear."""
    return [(item["path"].split("?")[0], item["status"], item["bytes"]) for item in server.requests]


def loads_in(engine, site, folder):
    with engine() as browser:
        server = Server(site)
        try:
            session = Session(browser, server.url, folder)
            session.load()
            wait_kept(browser, browser.name + ", the first load")
            first = asked(server)
            again = AGAIN.get(browser.name)
            twice = sorted(path for path, count in collections.Counter(p for p, _, _ in first).items()
                           if count > (2 if again and again.fullmatch(path) else 1))
            size = sum(b for _, _, b in first)
            check(not twice, "%s's first load asked for %s more than once: %s" % (browser.name, twice, first))
            check(size <= FIRST_LOAD_BYTES, "%s's first load took %.2f MB, past %.1f MB: %s"
                  % (browser.name, size / 1e6, FIRST_LOAD_BYTES / 1e6, first))
            server.requests.clear()
            session.load()
            # Past the page's own: the browser's check for a new worker, its
            # script asked for again, which WebKitGTK makes about a second
            # after each navigation (with no HTTP cache, from the server).
            worker = "/" + browser.evaluate("document.documentElement.dataset.sw")
            second = [item for item in asked(server) if item[0] != worker]
            check([path for path, _, _ in second] in (["/"], ["/index.html"]),
                  "%s's second load asked for %s, not index.html alone" % (browser.name, second))
        finally:
            server.close()
        return "%s %s: first load %.2f MB in %d requests, second %s (%d B)" % (
            browser.name, browser.version, size / 1e6, len(first), second[0][1], second[0][2])


def kept_files(site):
    """The files the site's worker keeps (its FILES), and its pictures."""
    (worker,) = glob.glob(os.path.join(site, "sw.*.js"))
    with open(worker, encoding="utf-8") as f:
        text = f.read()
    return [json.loads(re.search(r"const %s = (\[.*?\]);" % name, text).group(1)) for name in ("FILES", "PICTURES")]


def quiet(server, seconds=2.0, limit=90, until=lambda requests: True):
    """The requests, once UNTIL holds of them and none came for SECONDS."""
    deadline = time.monotonic() + limit
    last, since = None, time.monotonic()
    while time.monotonic() < deadline:
        now = asked(server)
        if now != last:
            last, since = now, time.monotonic()
        elif until(now) and time.monotonic() - since >= seconds:
            return now
        time.sleep(0.2)
    raise Failure("WebKitGTK's MiniBrowser: the load did not end in %d s: %s" % (limit, last))


def pupils_webkit(site, folder):
    """Two loads in WebKitGTK's MiniBrowser started on its own, as a pupil
    starts a browser: the first until every file its worker keeps was
    asked for, the second with those kept."""
    found = glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")
    check(found, "no MiniBrowser found (Debian package libwebkit2gtk-4.1-0)")
    files, pictures = kept_files(site)
    profile = tempfile.mkdtemp(dir=folder)
    x = XServer(profile)
    server = Server(site)
    env = environment(profile, DISPLAY=x.display, HOME=profile)

    def load(until):
        browser = subprocess.Popen([found[0], "--geometry=1024x768", server.url], env=env, start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            return quiet(server, until=until)
        finally:
            end_group(browser)

    try:
        first = load(lambda requests: {path.lstrip("/") for path, _, _ in requests} >= set(files)
                     and any(path.lstrip("/") in pictures for path, _, _ in requests))
        twice = sorted(path for path, count in collections.Counter(p for p, _, _ in first).items() if count > 1)
        size = sum(b for _, _, b in first)
        check(not twice, "WebKitGTK's first load asked for %s more than once: %s" % (twice, first))
        check(size <= FIRST_LOAD_BYTES, "WebKitGTK's first load took %.2f MB, past %.1f MB: %s"
              % (size / 1e6, FIRST_LOAD_BYTES / 1e6, first))
        server.requests.clear()
        second = load(lambda requests: bool(requests))
        check(all(path in ("/", "/index.html") and status == 304 for path, status, _ in second),
              "WebKitGTK's second load asked for %s, not index.html alone (304)" % second)
    finally:
        server.close()
        x.close()
    return "WebKitGTK's MiniBrowser on its own: first load %.2f MB in %d requests, second %s" % (
        size / 1e6, len(first), ", ".join("%s %d (%d B)" % item for item in second))


def main():
    site = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(ENGINES)
    folder = tempfile.mkdtemp(prefix="kelumo-download-")
    lines, faults = [], []
    try:
        for name in names:
            try:
                lines.append(loads_in(ENGINES[name], site, folder))
                if name == "WebKitGTK":
                    lines.append(pupils_webkit(site, folder))
            except Failure as failure:
                faults.append(str(failure))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return report("Downloads", lines, faults)


if __name__ == "__main__":
    sys.exit(main())
