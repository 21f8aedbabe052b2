#!/usr/bin/python3
"""Figures of the browser build (docs/web.md): the transfer size gzipped, the
time to the splash's first frame over cold loads beside the floor's, the
wasm memory at the menu beside the floor's, and what a tablet's on-screen
keyboard gets from the answer box (Chromium's touch emulation).

Each load is cold: a fresh browser profile and a server that forbids caching.

usage: figures.py SITE_DIR FLOOR_SITE_DIR [LOADS]"""

import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blackbox import Session  # noqa: E402
from browsers import Chromium  # noqa: E402
from serve import Server  # noqa: E402


def transfer_size(site):
    total = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as file:
            total += len(gzip.compress(file.read(), compresslevel=9))
    return total


def cold_load(url, wait_for_menu):
    browser = Chromium()
    try:
        session = Session(browser, url, None)
        first = session.load()
        if wait_for_menu:
            session.wait_screen("Form5", 10)
        time.sleep(0.5)
        memory = browser.evaluate("window.kelumoMemory ? window.kelumoMemory.buffer.byteLength : 0")
        return first, memory
    finally:
        browser.close()


TABLETS = (
    ("Android", "Linux armv8l",
     "Mozilla/5.0 (Linux; Android 13; Tablet) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36"),
    ("ChromeOS", "Linux x86_64",
     "Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36"),
)


def keyboard(url, platform, agent):
    """Opens the decimal point exercise on an emulated touch tablet and taps
    the answer box: does an editable element of the page take the focus, as
    a tablet needs to show its keyboard, and what reaches the box from an
    on-screen keyboard that inserts text one character at a time, and from
    one that sends keys?"""
    browser = Chromium()
    try:
        browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        browser.cdp("Emulation.setUserAgentOverride", {"userAgent": agent, "platform": platform})
        session = Session(browser, url, None)
        session.load()
        menu = session.wait_screen("Form5", 10)
        session.tap(menu, "Label2")
        screen = session.wait_screen("Form2")
        session.tap(screen, "Text1")
        time.sleep(0.3)
        focused = browser.evaluate("document.activeElement.tagName.toLowerCase()")
        for char in "1.5":
            browser.cdp("Input.insertText", {"text": char})
            time.sleep(0.1)
        inserted = session.texts("Form2")["Text1"]
        browser.type_text("2")
        time.sleep(0.2)
        keyed = session.texts("Form2")["Text1"][len(inserted):]
        return focused, inserted, keyed
    finally:
        browser.close()


def main():
    site, floor_site = sys.argv[1:3]
    loads = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    print("transfer size gzipped (-9): Kelumo %.2f MB, floor %.2f MB"
          % (transfer_size(site) / 1e6, transfer_size(floor_site) / 1e6))
    # The two in turns, so that the machine's other work weighs on both alike.
    programs = (("Kelumo", Server(site), True), ("floor", Server(floor_site), False))
    runs = {name: [] for name, _, _ in programs}
    try:
        for load in range(loads):
            # Each first in every other round.
            for name, server, menu in (programs if load % 2 == 0 else programs[::-1]):
                runs[name].append(cold_load(server.url, menu))
    finally:
        for _, server, _ in programs:
            server.close()
    medians = {}
    for name, _, menu in programs:
        frames = sorted(r[0] for r in runs[name])
        medians[name] = statistics.median(frames)
        print("%s: first frame median %.0f ms (%.0f to %.0f) over %d cold loads; wasm memory %s %.1f MiB"
              % (name, medians[name], frames[0], frames[-1], loads,
                 "at the menu" if menu else "after its first frame",
                 statistics.median(r[1] for r in runs[name]) / 2**20))
    print("first frame, Kelumo to floor: %.2f" % (medians["Kelumo"] / medians["floor"]))
    server = Server(site)
    try:
        for name, platform, agent in TABLETS:
            focused, inserted, keyed = keyboard(server.url, platform, agent)
            print("%s tablet (touch emulation): a tap on the answer box focuses the %s; \"1.5\" inserted "
                  "a character at a time gives %r, the key 2 gives %r" % (name, focused, inserted, keyed))
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
