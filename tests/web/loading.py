#!/usr/bin/python3
"""How the site arrives, in Chromium, served by nginx on 127.0.0.1 (server.py):

- the splash at once: cold loads, each in a browser just started with a
  fresh profile, filmed frame by frame (screencast.mjs) beside a page that
  shows nothing but the splash's picture, served the same way, in turns;
  the splash first seen within 1.15 times that page's time (medians),
  also with the CPU slowed four times; at first sight and through the
  hand-over to the program every frame shows the splash as
  the program draws it (also at device pixel ratio 2); the menu never
  filmed sooner than 3000 ms after first sight, and shown by the program
  3000 ms after the page's mark of first sight (within 150 ms; with the CPU
  slowed, within 600 ms), or as soon as it is ready when it is not ready
  by then: the browser's own frames, which take longer on a busy machine,
  are not the program's;
- a second load of the same version asks the server for index.html alone;
- with the server stopped, the page loads again and the drill judges an
  answer;
- a new version served on the same address is taken on the next load,
  none of the old version's files with it, and the old version's kept
  files are dropped.

One line says what held, or what did not. --figures prints the figures
instead (docs/web.md), beside another site (BEFORE_SITE, an earlier build)
when given.

usage: loading.py SITE_DIR [--loads N] [--figures [BEFORE_SITE]]"""

import argparse
import functools
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The browsers' drivers and the site's server and maker live with the build, in tools/web/.
TOOLS = os.path.join(HERE, "..", "..", "tools", "web")
sys.path.insert(0, TOOLS)
from PIL import Image  # noqa: E402
from blackbox import PAGE, SPLASH, WINDOW, Session, centred, differing, near, splash_picture  # noqa: E402
from browsers import HEIGHT, WIDTH, Chromium, Failure, chromium_command, node_packages, program  # noqa: E402
from server import Server  # noqa: E402
from texts import check  # noqa: E402

MENU = "window.kelumoInstance && JSON.parse(kelumoInstance.kelumoScreens()).some((s) => s.name === 'Form5')"
DRAWN = "window.kelumoTimes && 'drawn' in window.kelumoTimes"
# The floor page has been painted: the browser says so after the frame.
PAINTED = "performance.getEntriesByType('paint').some((e) => e.name === 'first-contentful-paint')"
SPLASH_SECONDS = 3000
# A frame at 60 Hz: how far the film's clock may tell two frames apart.
FRAME = 1000 / 60
# The program counts whole milliseconds, and so do Qt's timers.
ROUNDING = 2
# Of the splash's pixels, how many may differ from the picture at first
# sight and through the hand-over (beyond blackbox.differing's tolerance).
SAME = 0.001

FLOOR_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html, body { margin: 0; height: 100%%; overflow: hidden; background: #333333; }
img { position: absolute; visibility: hidden; }</style>
</head><body>%s
<script>
const splash = document.getElementById("splash");
const width = Number(splash.getAttribute("width")), height = Number(splash.getAttribute("height"));
splash.style.left = (Math.floor((innerWidth - 1) / 2) - Math.floor((width - 1) / 2)) + "px";
splash.style.top = (Math.floor((innerHeight - 1) / 2) - Math.floor((height - 1) / 2)) + "px";
splash.style.visibility = "visible";
</script></body></html>
"""


def floor_site(site, folder):
    """A page that shows nothing but the site's picture of the splash, with
    the pictures it names: the floor of the splash's first sight."""
    with open(os.path.join(site, "index.html"), encoding="utf-8") as page:
        text = page.read()
    start = text.index('<img id="splash"')
    tag = text[start:text.index(">", start) + 1]
    for name in os.listdir(site):
        if name.startswith("splash."):
            shutil.copy(os.path.join(site, name), folder)
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as page:
        page.write(FLOOR_PAGE % tag)
    return folder


def film(loads, folder):
    """Each load filmed in a fresh browser context; what screencast.mjs says
    of each, its frames with their pictures."""
    packages = node_packages()
    if not os.path.isdir(os.path.join(packages, "node_modules", "puppeteer-core")):
        raise Failure("no puppeteer-core in %s: tools/web/drivers.sh installs it" % packages)
    job = os.path.join(folder, "job.json")
    with open(job, "w") as file:
        json.dump({"width": WIDTH, "height": HEIGHT, "loads": loads}, file)
    done = subprocess.run([program("node", "nodejs"), os.path.join(HERE, "screencast.mjs"), packages,
                           chromium_command(), job, folder],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60 + 120 * len(loads),
                          env=dict(os.environ, HOME=folder))
    if done.returncode != 0:
        raise Failure("screencast.mjs failed: %s" % done.stderr.strip()[-2000:])
    results = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
    check(len(results) == len(loads), "screencast.mjs filmed %d of %d loads" % (len(results), len(loads)))
    return results


class Reading:
    """What one filmed load showed: when the splash was first seen as the
    program draws it, whether every later frame until the menu showed it,
    and when the menu came."""

    def __init__(self, result, picture, scale):
        self.times = result["times"]
        self.first_sight = self.menu = None
        self.faults = []
        # What each frame showed, for a failure's message.
        self.frames = []
        left, top = centred(SPLASH)
        box = tuple(round(v * scale) for v in (left, top, left + SPLASH[0], top + SPLASH[1]))
        menu_probe = tuple(round((v + 4) * scale) for v in centred(WINDOW))
        allowed = SAME * picture.width * picture.height
        for frame in sorted(result["frames"], key=lambda f: f["timestamp"]):
            image = Image.open(frame["file"]).convert("RGB")
            self.frames.append("%.0f ms %dx%d" % (frame["timestamp"], image.width, image.height))
            # Frames before the navigation, or of a page not yet at its size.
            if frame["timestamp"] < 0 or image.size != (round(WIDTH * scale), round(HEIGHT * scale)):
                continue
            if near(image.getpixel(menu_probe), (0, 0, 0)) and not near(image.getpixel(box[:2]), (0x40, 0, 0)):
                self.menu = frame["timestamp"]
                break
            differ = differing(image.crop(box), picture)
            if differ <= allowed:
                if self.first_sight is None:
                    self.first_sight = frame["timestamp"]
                if not near(image.getpixel((2, 2)), PAGE):
                    self.faults.append("%.0f ms: the page around the splash is %s"
                                       % (frame["timestamp"], image.getpixel((2, 2))))
            elif self.first_sight is not None:
                self.faults.append("%.0f ms: %d of the splash's pixels differ from its picture"
                                   % (frame["timestamp"], differ))
                shutil.copy(frame["file"], frame["file"] + ".fault.png")


def cold_loads(pages, loads, throttle, folder, in_running_browser=False):
    """LOADS cold loads of each page in turns, the order turned round in
    every other round, after one load that warms the machine up; the
    readings of each. PAGES: (name, site folder, the picture's site, the
    expression that ends a load, the milliseconds filmed past it). Each
    load in a browser just started, or in a fresh context of one browser
    kept running."""
    servers = [Server(page[1]) for page in pages]
    try:
        job = [dict(url=servers[-1].url, throttle=throttle, scale=1, until="document.readyState === 'complete'",
                    after=300, which=None, inRunningBrowser=in_running_browser)]
        for load in range(loads):
            turn = list(zip(pages, servers))
            for (name, _, _, until, after), server in (turn if load % 2 == 0 else turn[::-1]):
                job.append(dict(url=server.url, throttle=throttle, scale=1, until=until, after=after,
                                which=name, inRunningBrowser=in_running_browser))
        results = film(job, folder)
    finally:
        for server in servers:
            server.close()
    readings = {name: [] for name, *_ in pages}
    for load, result in zip(job, results):
        if load["which"]:
            picture = splash_picture(next(p[2] for p in pages if p[0] == load["which"]), 1)
            readings[load["which"]].append(Reading(result, picture, 1))
    return readings


def first_sights(readings, what):
    for reading in readings:
        check(reading.first_sight is not None, "%s: the splash was never seen as the program draws it (frames: %s)"
              % (what, ", ".join(reading.frames) or "none"))
    return [r.first_sight for r in readings]


def splash_at_once(site, loads, folder):
    """The splash's first sight beside the floor page's and the hand-over,
    each load in a browser just started; the menu's time, each load in a
    browser already running, as a pupil's is (a browser just started puts
    its first frames on the screen a while after the page made them, and
    tells the page so only roughly); both at each CPU speed. The lines
    that say what held."""
    floor = floor_site(site, tempfile.mkdtemp(dir=folder))
    pages = [("site", site, site, DRAWN, 300),
             ("floor", floor, site, PAINTED, 500)]
    lines = []
    for throttle in (1, 4):
        readings = cold_loads(pages, loads, throttle, tempfile.mkdtemp(dir=folder))
        what = "CPU slowed %d times" % throttle if throttle > 1 else "full speed"
        sights = first_sights(readings["site"], what)
        floor_sights = first_sights(readings["floor"], what + ", the floor page")
        ratio = statistics.median(sights) / statistics.median(floor_sights)
        check(ratio <= 1.15, "%s: the splash first seen after %.0f ms (median of %d), %.2f times the floor page's"
              " %.0f ms" % (what, statistics.median(sights), loads, ratio, statistics.median(floor_sights)))
        for reading in readings["site"]:
            check(not reading.faults, "%s: after the splash was first seen, %s" % (what, "; ".join(reading.faults[:3])))
        menus = []
        for reading in cold_loads([("site", site, site, MENU, 200)], 3, throttle, tempfile.mkdtemp(dir=folder),
                                  in_running_browser=True)["site"]:
            check(reading.first_sight is not None and reading.menu is not None and not reading.faults,
                  "%s: the splash, then the menu, not filmed as they should be: %s"
                  % (what, "; ".join(reading.faults[:3]) or "no first sight or no menu"))
            # The program counts from the page's mark of the splash's first
            # sight (its first contentful paint) and marks when, ready, it
            # showed the menu. The film sees the splash some 20 to 80 ms
            # before that mark, and the menu some 30 to 150 ms after the
            # program showed it (the browser's next animation frame): the
            # browser's frames, slower on a busy machine, not the program's.
            check(all(m in reading.times for m in ("splashSeen", "drawn", "splashOver")),
                  "%s: the page's marks of the splash and the menu are missing: %s" % (what, reading.times))
            seen, ready, shown = (reading.times[m] for m in ("splashSeen", "drawn", "splashOver"))
            due = seen + SPLASH_SECONDS
            check(reading.menu - reading.first_sight >= SPLASH_SECONDS - FRAME,
                  "%s: the menu filmed %.0f ms after the splash was first seen"
                  % (what, reading.menu - reading.first_sight))
            # With the CPU slowed, making the menu takes longer than 150 ms.
            late = 150 if throttle == 1 else 600
            check(shown - due >= -ROUNDING and shown - max(due, ready) <= late,
                  "%s: the program showed the menu %.0f ms after the page's mark of the splash's first sight"
                  " (ready %.0f ms after it)" % (what, shown - seen, ready - seen))
            menus.append("%.0f (shown %.0f)" % (reading.menu - reading.first_sight, shown - seen))
        lines.append("%s: first seen after %.0f ms, %.2f times the floor page's, menu filmed %s ms later"
                     % (what, statistics.median(sights), ratio, "/".join(menus)))
    # At device pixel ratio 2, as on most tablets.
    server = Server(site)
    try:
        result, = film([dict(url=server.url, throttle=1, scale=2, until=DRAWN, after=300)],
                       tempfile.mkdtemp(dir=folder))
    finally:
        server.close()
    reading = Reading(result, splash_picture(site, 2), 2)
    check(reading.first_sight is not None and not reading.faults,
          "at device pixel ratio 2: %s" % ("; ".join(reading.faults[:3]) or "the splash was never seen"))
    lines.append("at device pixel ratio 2 the same pixels from first sight to the program")
    return "; ".join(lines)


def wait_kept(browser, what, alone=True):
    """Until the page is controlled by its own version's service worker and
    that worker's files are kept (ALONE: and no others); the names of the
    kept sets."""
    browser.wait_for("navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL"
                     ".includes(document.documentElement.dataset.sw)", 20, what + ": the page's own service worker")
    own = ("'kelumo-' + document.documentElement.dataset.sw.replace(/\\.js$/, '') + ' ' +"
           " new URL('./', location.href).href")
    return browser.wait_for("caches.keys().then((k) => (%s) ? k : null)"
                            % ("k.length === 1 && k[0] === " + own if alone else "k.includes(%s)" % own), 20,
                            what + (": only this version's files kept" if alone else ": this version's files kept"))


def fetched(browser):
    return browser.evaluate("performance.getEntriesByType('resource').map((e) => e.name.split('/').pop())"
                            ".concat([location.pathname.split('/').pop() || 'index.html'])")


def offline_and_versions(site, folder):
    """The second load, the load without the server, a new version."""
    lines = []
    with Chromium() as browser:
        server = Server(site)
        port = int(server.url.rstrip("/").rsplit(":", 1)[1])
        session = Session(browser, server.url, folder)
        try:
            session.load()
            wait_kept(browser, "the first load")
            server.requests.clear()
            session.load()
            asked = [(r["method"], r["path"], r["status"], r["bytes"]) for r in server.requests]
            check([a[1] for a in asked] in (["/"], ["/index.html"]),
                  "the second load asked the server for %s, not index.html alone" % asked)
            lines.append("a second load asked for index.html alone (%s, %d bytes)" % (asked[0][2], asked[0][3]))
        finally:
            server.close()
        # Without the server: the page and the drill.
        session.load()
        session.true_or_false()
        lines.append("with the server stopped the page loaded and judged an answer")
        # A new version, on the same address.
        old = set(os.listdir(site))
        newer = os.path.join(folder, "newer")
        build = os.path.join(os.path.dirname(os.path.abspath(site)), "kelumo", "app")
        subprocess.run([sys.executable, os.path.join(TOOLS, "site.py"), os.path.join(build, "kelumo.js"),
                        os.path.join(build, "kelumo.wasm"), newer, "--pictures", pictures_of(site, folder),
                        "--stamp", "a newer version"], check=True, stdout=subprocess.DEVNULL)
        server = Server(newer, port=port)
        try:
            session.load()
            names = fetched(browser)
            check(browser.evaluate("document.documentElement.dataset.sw") not in old,
                  "the page after a new version was served is the old one")
            # Files of the same content keep their names in both versions.
            mixed = sorted(set(names) & (old - set(os.listdir(newer))))
            check(not mixed, "the new version's load took the old version's %s" % mixed)
            wait_kept(browser, "the new version")
        finally:
            server.close()
        session.load()
        check(browser.evaluate("document.documentElement.dataset.sw") not in old,
              "without the server, the old version came back")
        lines.append("a new version was taken on the next load, alone, and kept instead of the old")
    return "; ".join(lines)


def pictures_of(site, folder):
    """The site's pictures of the splash, named as site.py takes them."""
    pictures = tempfile.mkdtemp(dir=folder)
    for ratio in (1, 2, 3):
        try:
            splash_picture(site, ratio).save(os.path.join(pictures, "splash-%d.png" % ratio))
        except Failure:
            pass
    return pictures


class PlainServer:
    """A folder served as the page was served before its files were named
    by their content: every file as it is, none kept by the browser
    (Cache-Control: no-store). For the figures' earlier build."""

    def __init__(self, folder):
        log = self.requests = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": "application/wasm", ".js": "text/javascript"}

            def log_message(self, *args):
                pass

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def send_head(self):
                reply = super().send_head()
                if reply is not None:
                    log.append({"path": self.path, "bytes": os.fstat(reply.fileno()).st_size})
                return reply

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def transferred(make_server, site, ready):
    """The bytes a cold load and then a warm one take from the server, in
    Chromium; with brotli, and what they would be with gzip only: (cold
    brotli, cold gzip, warm brotli, warm gzip)."""
    def sizes(requests):
        brotli = gzip = 0
        for request in requests:
            name = request["path"].split("?")[0].lstrip("/") or "index.html"
            path = os.path.join(site, name)
            if request.get("status", 200) == 304:
                continue
            if not os.path.exists(path):
                continue
            plain = os.path.getsize(path)
            gzip += os.path.getsize(path + ".gz") if os.path.exists(path + ".gz") else plain
            brotli += request["bytes"]
        return brotli, gzip

    server = make_server(site)
    try:
        with Chromium() as browser:
            browser.navigate(server.url)
            browser.wait_for(ready, 90, "the program's first frame")
            time.sleep(2)
            cold = sizes(list(server.requests))
            server.requests.clear()
            browser.navigate(server.url)
            browser.wait_for(ready, 90, "the program's first frame")
            time.sleep(2)
            warm = sizes(list(server.requests))
    finally:
        server.close()
    return cold + warm


def figures(site, before, loads, folder):
    """The figures of docs/web.md, printed: the splash's first sight and the
    menu, beside the floor page and the earlier build, at full speed and
    with the CPU slowed four times; the bytes of a cold and a warm load."""
    floor = floor_site(site, tempfile.mkdtemp(dir=folder))
    first_frame = "window.kelumoTimes && 'firstFrame' in window.kelumoTimes"
    pages = [("Kelumo", site, site, MENU, 200),
             ("floor page", floor, site, PAINTED, 500)]
    if before:
        pages.append(("before", before, site, MENU, 200))
    print("| | " + " | ".join(p[0] for p in pages) + " |")
    print("| --- |" + " ---: |" * len(pages))
    for throttle in (1, 4):
        readings = cold_loads(pages, loads, throttle, tempfile.mkdtemp(dir=folder))
        slowed = ", CPU slowed 4 times" if throttle > 1 else ""
        row = []
        for name, *_ in pages:
            sights = sorted(r.first_sight for r in readings[name] if r.first_sight is not None)
            row.append("%.0f ms (%.0f to %.0f)" % (statistics.median(sights), sights[0], sights[-1])
                       if sights else "never")
        print("| splash first seen, median of %d cold loads%s | %s |" % (loads, slowed, " | ".join(row)))
        row = []
        for name, *_ in pages:
            menus = sorted(r.menu - r.first_sight for r in readings[name] if r.menu and r.first_sight)
            after = sorted(r.menu for r in readings[name] if r.menu)
            row.append("%.0f ms after first sight (%.0f to %.0f), %.2f s after navigation"
                       % (statistics.median(menus), menus[0], menus[-1], statistics.median(after) / 1000)
                       if menus else "")
        print("| the menu%s | %s |" % (slowed, " | ".join(row)))
    drawn = "window.kelumoTimes && 'drawn' in window.kelumoTimes"
    rows = [("Kelumo", transferred(Server, site, drawn))]
    if before:
        rows.append(("before", transferred(PlainServer, before, first_frame)))
    for name, (cold_br, cold_gz, warm_br, warm_gz) in rows:
        print("| %s: bytes from the server, cold load (brotli / gzip only) | %.2f MB / %.2f MB |"
              % (name, cold_br / 1e6, cold_gz / 1e6))
        print("| %s: bytes from the server, second load (brotli / gzip only) | %d B / %d B |"
              % (name, warm_br, warm_gz))
        print("| %s: thirty pupils' cold loads over a 10 Mbit/s line | %.0f s |" % (name, 30 * cold_br * 8 / 10e6))


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("site")
    arguments.add_argument("--loads", type=int, default=9)
    arguments.add_argument("--figures", nargs="?", const="", default=None)
    options = arguments.parse_args()
    site = os.path.abspath(options.site)
    folder = tempfile.mkdtemp(prefix="kelumo-loading-")
    try:
        if options.figures is not None:
            figures(site, options.figures and os.path.abspath(options.figures), options.loads, folder)
            return 0
        started = time.monotonic()
        lines = [splash_at_once(site, options.loads, folder), offline_and_versions(site, folder)]
        print("The site's loading, in %.0f s: %s" % (time.monotonic() - started, "; ".join(lines)))
        return 0
    except Failure as failure:
        print("The site's loading: %s (frames kept in %s)" % (failure, folder), file=sys.stderr)
        folder = None
        return 1
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
