#!/usr/bin/python3
"""Figures of the browser build (docs/web.md): the transfer size gzipped, the
time to the splash's first frame over cold loads beside the floor's, the
wasm memory at the menu beside the floor's, and the time from a digit typed
to its frame in the answer box, on a desktop and an emulated tablet.

Each load is cold: a fresh browser profile and a server that forbids caching.

usage: figures.py SITE_DIR FLOOR_SITE_DIR [LOADS]"""

import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devices  # noqa: E402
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


# In the page: from a key (or an on-screen keyboard's text) at the window
# to the frame after the one in which the box first holds the character,
# the frame that has reached the screen.
TYPING_PROBE = r"""(() => {
  const probe = window.kelumoTyping = { start: 0, times: [] };
  const text = () => {
    const screens = JSON.parse(window.kelumoInstance.kelumoScreens());
    const box = screens.length === 1 && screens[0].controls.find((c) => c.name === "Text1");
    return box ? box.text : null;
  };
  probe.before = text();
  const started = () => {
    if (probe.start) return;
    probe.start = performance.now();
    const frame = () => {
      if (text() === probe.before) { requestAnimationFrame(frame); return; }
      requestAnimationFrame(() => {
        probe.times.push(performance.now() - probe.start);
        probe.start = 0;
        probe.before = text();
      });
    };
    requestAnimationFrame(frame);
  };
  window.addEventListener("keydown", started, true);
  window.addEventListener("beforeinput", started, true);
  return true;
})()"""


def typing(url, touch, samples=50):
    """The median, least and most time from a digit to its frame in the
    answer box: typed on a desktop's keyboard, or sent as text by an Android
    tablet's on-screen keyboard (emulated); None when a character never
    came."""
    with Chromium() as browser:
        if touch:
            _, platform, agent, _ = devices.TABLETS[0]
            devices.emulate_tablet(browser, platform, agent)
        session = Session(browser, url, None)
        session.load()
        exercise = devices.Exercise(session, use_tap=touch)
        if touch:
            session.tap(exercise.screen, "Text1")
        time.sleep(0.3)
        browser.evaluate(TYPING_PROBE)
        for sample in range(samples):
            digit = str(sample % 10)
            if touch:
                browser.cdp("Input.insertText", {"text": digit})
            else:
                browser.type_text(digit)
            deadline = time.monotonic() + 2
            while browser.evaluate("window.kelumoTyping.times.length") <= sample:
                if time.monotonic() > deadline:
                    return None
                time.sleep(0.01)
            time.sleep(0.05)
        times = browser.evaluate("window.kelumoTyping.times")
    return statistics.median(times), min(times), max(times)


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
        for touch, how in ((False, "typed on the keyboard"), (True, "sent by an Android tablet's on-screen keyboard")):
            times = typing(server.url, touch)
            if times is None:
                print("a digit %s: never reached the answer box" % how)
            else:
                print("a digit %s, to its frame in the answer box: median %.1f ms (%.1f to %.1f) of 50"
                      % ((how,) + times))
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
