#!/usr/bin/python3
"""Takes the pictures of the splash that the page shows while the program
arrives: the program itself draws them, in headless Chromium, once for
each device pixel ratio, so that the page's picture and the program's first
frame are the same pixels.

SITE_DIR is a site of the program without pictures (site.py); the
pictures go to OUT_DIR/splash-RATIO.png.

usage: splash.py SITE_DIR OUT_DIR [RATIO...]   (1, 2 and 3 unless given)"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browsers import Chromium, Failure  # noqa: E402
from server import Server  # noqa: E402

RATIOS = (1, 2, 3)
SPLASH = (0x40, 0x00, 0x00)


def take(url, ratio):
    """The splash at RATIO, cut from the page at its place; checked to be
    all of the window, in its colour at the corners and not beyond."""
    with Chromium(scale=ratio) as browser:
        browser.navigate(url)
        browser.wait_for("window.kelumoTimes && window.kelumoTimes.drawn", 90,
                         "the program's first frame")
        screens = browser.evaluate("JSON.parse(window.kelumoInstance.kelumoScreens())")
        if [s["name"] for s in screens] != ["Form1"]:
            raise Failure("the first screen is not the splash alone: %s" % [s["name"] for s in screens])
        # Two frames more: the screenshot is of what is on the screen.
        browser.evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))")
        image = browser.screenshot()
        splash = screens[0]
        box = tuple(round(v * ratio) for v in (splash["x"], splash["y"], splash["x"] + splash["w"],
                                               splash["y"] + splash["h"]))
        picture = image.crop(box)
        corners = [(0, 0), (picture.width - 1, 0), (0, picture.height - 1), (picture.width - 1, picture.height - 1)]
        outside = [(box[0] - 1, box[1] - 1), (box[2], box[3])]
        if any(picture.getpixel(p) != SPLASH for p in corners) or any(image.getpixel(p) == SPLASH for p in outside):
            raise Failure("the splash at %s is not where the program says it is, %s" % (box, splash))
        return picture


def main():
    site, out = sys.argv[1:3]
    ratios = [float(r) for r in sys.argv[3:]] or RATIOS
    os.makedirs(out, exist_ok=True)
    server = Server(site)
    try:
        for ratio in ratios:
            started = time.monotonic()
            picture = take(server.url, ratio)
            path = os.path.join(out, "splash-%g.png" % ratio)
            picture.save(path, optimize=True)
            print("%s: %dx%d at %gx, in %.1f s" % (path, picture.width, picture.height, ratio,
                                                   time.monotonic() - started))
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
