#!/usr/bin/python3
"""What each engine downloads, from the site's nginx (server.py): a first
load in a fresh profile asks for each file once, in Chromium, Firefox and
WebKitGTK (WebKitGTK's splash picture at most twice, AGAIN), and comes to
at most 3.2 MB (WebKitGTK takes no brotli over plain HTTP: gzip); once
its files are kept, a second load asks the server for index.html alone
(and, the browser's own, its worker's script, to see whether it changed).
One line per engine with the bytes of each load.

usage: download.py SITE_DIR [ENGINE...]"""

import collections
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
from blackbox import Session  # noqa: E402
from browsers import ENGINES, Failure  # noqa: E402
from loading import wait_kept  # noqa: E402
from server import Server  # noqa: E402
from texts import check, report  # noqa: E402

FIRST_LOAD_BYTES = 3.2e6
# What an engine still asks for twice (docs/web.md, "Left for later"):
# WebKitGTK's page shows the splash's picture from a request of its own,
# which the worker, with no HTTP cache to find it in, makes again.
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


def main():
    site = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(ENGINES)
    folder = tempfile.mkdtemp(prefix="kelumo-download-")
    lines, faults = [], []
    try:
        for name in names:
            try:
                lines.append(loads_in(ENGINES[name], site, folder))
            except Failure as failure:
                faults.append(str(failure))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return report("Downloads", lines, faults)


if __name__ == "__main__":
    sys.exit(main())
