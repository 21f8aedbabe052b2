#!/usr/bin/python3
"""Figures of the browser build (docs/web.md): the wasm memory at the menu,
and the time from a digit typed to its frame in the answer box, on a
desktop and an emulated tablet. How the site arrives (the splash's first
sight, the menu, the bytes) is loading.py's --figures.

usage: figures.py SITE_DIR"""

import os
import statistics
import sys
import time

# The browsers' drivers and the site's server and maker live with the build, in tools/web/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))
import devices  # noqa: E402
from blackbox import Session  # noqa: E402
from browsers import Chromium  # noqa: E402
from server import Server  # noqa: E402


def memory_at_menu(url):
    """The WebAssembly memory's size at the menu, in bytes."""
    with Chromium() as browser:
        session = Session(browser, url, None)
        session.load()
        session.wait_screen("Form5", 10)
        time.sleep(0.5)
        return browser.evaluate("window.kelumoMemory ? window.kelumoMemory.buffer.byteLength : 0")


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
    site = sys.argv[1]
    server = Server(site)
    try:
        for touch, how in ((False, "typed on the keyboard"), (True, "sent by an Android tablet's on-screen keyboard")):
            times = typing(server.url, touch)
            if times is None:
                print("a digit %s: never reached the answer box" % how)
            else:
                print("a digit %s, to its frame in the answer box: median %.1f ms (%.1f to %.1f) of 50"
                      % ((how,) + times))
        print("wasm memory at the menu: %.1f MiB" % (memory_at_menu(server.url) / 2**20))
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
