#!/usr/bin/python3
"""The kept copy opens whatever the network does, in Chromium, Firefox and
WebKitGTK: the site loaded once from its server (nginx, server.py), its
files kept by its service worker; then, on the same address, in turn a
server that accepts connections and never answers, one that answers 404,
one 503, one a 200 page that is not the site's (as a portal's, which lets
browsers keep it an hour), and none at all. Each time the kept drill must
be the page, its answer come within 3 s of the navigation, and the drill
judge an answer. Then, in Chromium, two copies of the site under two paths
of one server, each loaded and kept: without the server both open.

usage: kept.py SITE_DIR [ENGINE...]"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
from blackbox import Session  # noqa: E402
from browsers import ENGINES, Chromium, Failure  # noqa: E402
from loading import pictures_of, wait_kept  # noqa: E402
from server import Server  # noqa: E402
from texts import check  # noqa: E402

# Within this of the navigation, the page's answer has come (the worker
# waits 2 s for the server).
LIMIT_MS = 3000
PORTAL = (b"<!DOCTYPE html><html><head><title>Wi-Fi</title></head><body>"
          b"<h1>Sign in to the school's network</h1></body></html>")


class Misbehaving:
    """A server on the site's address that does not serve it: "silent"
    accepts and never answers; "404", "503"; "portal", a page of its own."""

    def __init__(self, port, how):
        self.how = how
        self.listener = socket.create_server(("127.0.0.1", port))
        self.listener.settimeout(0.1)
        self.held = []
        self.closing = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.closing:
            try:
                connection, _ = self.listener.accept()
            except TimeoutError:
                continue
            except OSError:
                return
            self.held.append(connection)
            if self.how != "silent":
                threading.Thread(target=self.answer, args=(connection,), daemon=True).start()

    def answer(self, connection):
        status, body = {"404": ("404 Not Found", b"404\n"), "503": ("503 Service Unavailable", b"503\n"),
                        "portal": ("200 OK", PORTAL)}[self.how]
        try:
            while True:
                asked = b""
                while b"\r\n\r\n" not in asked:
                    chunk = connection.recv(4096)
                    if not chunk:
                        return
                    asked += chunk
                kind = "text/html; charset=utf-8" if self.how == "portal" else "text/plain"
                connection.sendall(("HTTP/1.1 %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n"
                                    "Cache-Control: max-age=3600\r\n\r\n" % (status, kind, len(body))).encode() + body)
        except OSError:
            pass

    def close(self):
        self.closing = True
        self.thread.join()
        self.listener.close()
        for connection in self.held:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            connection.close()


def opened_kept(browser, session, version, what):
    """The page is the kept version's, answered within LIMIT_MS, and its drill judges."""
    session.load()
    check(browser.evaluate("document.documentElement.dataset.sw") == version,
          "%s: the page is not the kept version's" % what)
    took = browser.evaluate("performance.getEntriesByType('navigation')[0].responseEnd")
    check(took < LIMIT_MS, "%s: the kept page came %.0f ms after the navigation" % (what, took))
    session.true_or_false()
    return took


def kept_in(engine, site, folder):
    with engine() as browser:
        server = Server(site)
        port = server.port
        session = Session(browser, server.url, folder)
        try:
            session.load()
            wait_kept(browser, browser.name + ", the first load")
            version = browser.evaluate("document.documentElement.dataset.sw")
        finally:
            server.close()
        times = []
        for how in ("silent", "404", "503", "portal", None):
            fake = Misbehaving(port, how) if how else None
            try:
                what = "%s, %s" % (browser.name, "a server that " + {
                    "silent": "never answers", "404": "answers 404", "503": "answers 503",
                    "portal": "answers a page of its own"}[how] if how else "no server, after the portal's page")
                times.append("%s %.0f ms" % (how or "none", opened_kept(browser, session, version, what)))
            finally:
                if fake:
                    fake.close()
        return "%s %s: the kept drill opened and judged (%s)" % (browser.name, browser.version, ", ".join(times))


def two_copies(site, folder):
    """Two versions of the site under /kelumo/ and /trial/ of one
    server: each kept, each opens without the server."""
    top = tempfile.mkdtemp(dir=folder)
    shutil.copytree(site, os.path.join(top, "kelumo"))
    build = os.path.join(os.path.dirname(site), "kelumo", "app")
    subprocess.run([sys.executable, os.path.join(HERE, "..", "..", "tools", "web", "site.py"),
                    os.path.join(build, "kelumo.js"), os.path.join(build, "kelumo.wasm"),
                    os.path.join(top, "trial"), "--pictures", pictures_of(site, folder),
                    "--stamp", "the next version"], check=True, stdout=subprocess.DEVNULL)
    with Chromium() as browser:
        server = Server(top)
        sessions, want = {}, []
        try:
            for name in ("kelumo", "trial"):
                sessions[name] = Session(browser, "%s%s/" % (server.url, name), folder)
                sessions[name].load()
                wait_kept(browser, name, alone=False)
                want.append("kelumo-%s %s" % (browser.evaluate("document.documentElement.dataset.sw")[:-3],
                                              sessions[name].url))
            # Once the second copy's worker has taken over, the first's
            # files are still kept beside its own.
            kept = browser.evaluate("caches.keys()")
            check(sorted(kept) == sorted(want), "the two copies' kept files: %s, not %s" % (kept, want))
        finally:
            server.close()
        for name, session in sessions.items():
            session.load()
            check(browser.evaluate("location.pathname") == "/%s/" % name,
                  "without the server, /%s/ is not the page" % name)
            session.true_or_false()
    return "two versions under two paths of one server each kept their files and opened without it"


def main():
    site = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(ENGINES)
    folder = tempfile.mkdtemp(prefix="kelumo-kept-")
    lines = []
    try:
        for name in names:
            lines.append(kept_in(ENGINES[name], site, folder))
        lines.append(two_copies(site, folder))
    except Failure as failure:
        print("The kept copy: %s" % failure, file=sys.stderr)
        for line in lines:
            print("  passed before: " + line, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("The kept copy: " + "; ".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
