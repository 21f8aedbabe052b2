#!/usr/bin/python3
"""Screens grow back, in Chromium, Firefox and WebKitGTK: the menu at its
design's size on a 1024x768 page; the page made 700x500 (a window snapped
to part of the screen), where the menu shrinks to fit; the page back at
1024x768, where the menu must come back to its design's size, at its
place, with the pixels it had before. Then, in Chromium, a tablet turned
(768x1024 to 1024x768 and back): the menu at the largest scale that fits
each way, the same each time it comes back to a side.

usage: grow.py SITE_DIR [ENGINE...]"""

import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "web"))
from blackbox import Session, differing  # noqa: E402
from browsers import ENGINES, HEIGHT, WIDTH, Chromium, Failure  # noqa: E402
from server import Server  # noqa: E402
from texts import check, report  # noqa: E402

SMALL = (700, 500)
# Of the menu's pixels, how many may differ after it grew back.
SAME = 0.001


def menu(session):
    """The menu's place and size."""
    session.wait_screen("Form5", 10)
    found = next(s for s in session.screens() if s["name"] == "Form5")
    return {key: found[key] for key in ("x", "y", "w", "h")}


def wait_menu(session, want, what):
    """Until the menu's place and size are WANT (a test on the dict)."""
    found = session.browser.wait_for(
        "window.kelumoInstance && JSON.parse(kelumoInstance.kelumoScreens()).find((s) => s.name === 'Form5'"
        " && (%s))" % want, 10, what)
    return {key: found[key] for key in ("x", "y", "w", "h")}


def picture(browser, place):
    return browser.screenshot().convert("RGB").crop((place["x"], place["y"], place["x"] + place["w"],
                                                     place["y"] + place["h"]))


def grow_in(engine, url, folder):
    with engine() as browser:
        session = Session(browser, url, folder)
        session.load()
        full = menu(session)
        before = picture(browser, full)
        browser.resize(*SMALL)
        small = wait_menu(session, "s.w < %d && s.w <= %d && s.h <= %d" % (full["w"], SMALL[0], SMALL[1]),
                          "%s: the menu shrunk to fit %dx%d" % (browser.name, *SMALL))
        browser.resize(WIDTH, HEIGHT)
        try:
            wait_menu(session, "s.w === %d && s.h === %d && s.x === %d && s.y === %d"
                      % (full["w"], full["h"], full["x"], full["y"]), "")
        except Failure:
            raise Failure("%s: the menu on the %dx%d page again is %s, not %s as before it shrunk"
                          % (browser.name, WIDTH, HEIGHT, menu(session), full)) from None
        after = picture(browser, full)
        changed = differing(after, before)
        check(changed <= SAME * full["w"] * full["h"],
              "%s: the menu grown back differs from before in %d pixels" % (browser.name, changed))
        return "%s: %dx%d, %dx%d at %dx%d, back to %dx%d with the same pixels" % (
            browser.name, full["w"], full["h"], small["w"], small["h"], SMALL[0], SMALL[1], full["w"], full["h"])


def turned(url, folder):
    """A tablet turned and back, twice: the same menu each time on each side."""
    with Chromium() as browser:
        session = Session(browser, url, folder)
        browser.resize(768, 1024, mobile=True)
        session.load()
        sides = {}
        for turn in range(4):
            width, height = (768, 1024) if turn % 2 == 0 else (1024, 768)
            browser.resize(width, height, mobile=True)
            place = wait_menu(session, "s.w <= %d && s.x >= 0 && s.y >= 0 && (s.w === 800 || s.w === %d)"
                              % (width, width), "a tablet turned to %dx%d: the menu at the largest scale that fits"
                              % (width, height))
            seen = picture(browser, place)
            if (width, height) in sides:
                first, image = sides[(width, height)]
                check(place == first,
                      "a tablet turned back to %dx%d: the menu %s, not %s" % (width, height, place, first))
                check(differing(seen, image) <= SAME * place["w"] * place["h"],
                      "a tablet turned back to %dx%d: the menu's pixels changed" % (width, height))
            else:
                sides[(width, height)] = (place, seen)
        widths = {side: place["w"] for side, (place, _) in sides.items()}
        return "a tablet turned: the menu %d px wide upright, %d across, each time" % (
            widths[(768, 1024)], widths[(1024, 768)])


def main():
    site = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(ENGINES)
    folder = tempfile.mkdtemp(prefix="kelumo-grow-")
    server = Server(site)
    lines, faults = [], []
    try:
        for name in names:
            try:
                lines.append(grow_in(ENGINES[name], server.url, folder))
            except Failure as failure:
                faults.append(str(failure))
        try:
            lines.append(turned(server.url, folder))
        except Failure as failure:
            faults.append(str(failure))
    finally:
        server.close()
        shutil.rmtree(folder, ignore_errors=True)
    return report("Screens growing back", lines, faults)


if __name__ == "__main__":
    sys.exit(main())
