"""The pupils' devices in the browser black box (Chromium: its DevTools
protocol emulates touch screens, user agents, on-screen keyboards and input
methods): text that comes as text, the keyboard focus that stays with the
program, taps that act as taps, a held key that is one key."""

import re
import time

from browsers import Failure
from texts import RIGHT, check, equation, product_text

# The platform and user agent each device's browser reports, and the key held
# with A to select all. An iPad asks for the desktop site as a Mac does, with
# a touch screen.
TABLETS = (
    ("Android tablet", "Linux armv8l",
     "Mozilla/5.0 (Linux; Android 13; SM-X200) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/120.0.0.0 Safari/537.36", "Control"),
    ("Chromebook in tablet mode", "Linux x86_64",
     "Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/120.0.0.0 Safari/537.36", "Control"),
    ("iPad", "MacIntel",
     "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
     "Version/17.0 Safari/605.1.15", "Meta"),
)


def count(text):
    """The number at the end of a counter's text."""
    found = re.findall(r"[0-9]+", text or "")
    return int(found[-1]) if found else 0


def emulate_tablet(browser, platform, agent):
    browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    browser.cdp("Emulation.setUserAgentOverride", {"userAgent": agent, "platform": platform})


class Exercise:
    """The typed-answer exercise, opened from the menu, with its session."""

    def __init__(self, session, use_tap):
        self.session = session
        menu = session.wait_screen("Form5", 10)
        (session.tap if use_tap else session.click)(menu, "Label2")
        self.screen = session.wait_screen("Form2")
        session.wait_active("Form2")

    def texts(self):
        return self.session.texts("Form2")

    def right(self):
        a, b, _ = equation(self.texts()["Label2"])
        return product_text(a, b)

    def box_holds(self, text, what):
        return self.session.wait_texts("Form2", lambda t: t["Text1"] == text, 3,
                                       "%s: the box does not hold %r" % (what, text))

    # Enter judges the box; the answer must be the right one, and the next
    # question comes after the pause with an empty box.
    def judged_right(self, what):
        browser = self.session.browser
        rights = count(self.texts()["Label4"])
        browser.enter()
        texts = self.session.wait_texts("Form2", lambda t: t["Label3"] is not None, 3,
                                        "%s: no verdict after Enter" % what)
        check(texts["Label3"] == RIGHT, "%s: the right answer was judged %r" % (what, texts["Label3"]))
        check(count(texts["Label4"]) == rights + 1, "%s: right counter %r" % (what, texts["Label4"]))
        self.session.wait_texts("Form2", lambda t: t["Label3"] is None and t["Text1"] == "", 5,
                                "%s: the next question did not come" % what)


def on_screen_keyboards(session):
    """Each tablet: one character at a time, a word in one piece, an input
    method's composition and Ctrl+A, each judged by Enter, without touching
    the box again after the first tap: the keyboard stays after each answer
    and each pause."""
    browser = session.browser
    lines = []
    for name, platform, agent, command in TABLETS:
        emulate_tablet(browser, platform, agent)
        session.load()
        exercise = Exercise(session, use_tap=True)
        session.tap(exercise.screen, "Text1")
        mode = browser.evaluate("document.activeElement.inputMode || document.activeElement.tagName")
        check(mode == "decimal", "%s: the tapped box offers the keyboard %r, not a decimal one" % (name, mode))

        right = exercise.right()
        for char in right:
            browser.cdp("Input.insertText", {"text": char})
        exercise.box_holds(right, "%s, a character at a time" % name)
        exercise.judged_right("%s, a character at a time" % name)

        right = exercise.right()
        browser.cdp("Input.insertText", {"text": right})
        exercise.box_holds(right, "%s, a word in one piece" % name)
        exercise.judged_right("%s, a word in one piece" % name)

        right = exercise.right()
        for end in range(1, len(right) + 1):
            browser.cdp("Input.imeSetComposition", {"text": right[:end], "selectionStart": end,
                                                    "selectionEnd": end})
        browser.cdp("Input.insertText", {"text": right})
        exercise.box_holds(right, "%s, a composition" % name)
        exercise.judged_right("%s, a composition" % name)

        right = exercise.right()
        browser.cdp("Input.insertText", {"text": "12"})
        exercise.box_holds("12", "%s, before Ctrl+A" % name)
        browser.press("a", ("Control",))
        time.sleep(0.2)
        check("a" not in exercise.texts()["Text1"], "%s: Ctrl+A typed an a: %r" % (name, exercise.texts()["Text1"]))
        browser.press("a", (command,))
        browser.cdp("Input.insertText", {"text": right})
        exercise.box_holds(right, "%s, %s+A then the answer" % (name, command))
        exercise.judged_right("%s, %s+A then the answer" % (name, command))
        lines.append(name)
    browser.cdp("Emulation.setTouchEmulationEnabled", {"enabled": False})
    browser.cdp("Emulation.setUserAgentOverride", {"userAgent": ""})
    return ("on-screen keyboards of %s: characters, words, compositions and Ctrl+A reach the box, "
            "a decimal keyboard offered" % ", ".join(lines))


def keyboard_stays(session):
    """Keys reach the typed-answer exercise after Tab, Shift+Tab, a click on
    the page around the screen and a tap on the box; text with a line break
    comes without it."""
    browser = session.browser
    session.load()
    exercise = Exercise(session, use_tap=False)
    if hasattr(browser, "cdp"):
        # Text sent with a line break, as a paste may be, comes without it,
        # as on the desktop (the field would have made it a blank).
        browser.cdp("Input.insertText", {"text": "1\n2"})
        exercise.box_holds("12", "text sent with a line break")
        browser.press("Backspace")
        browser.press("Backspace")
        exercise.box_holds("", "after two Backspaces")
    # Tab goes from the box to the home label, Shift+Tab back.
    gestures = [
        ("Tab and Shift+Tab", lambda: (browser.press("Tab"), browser.press("Tab", ("Shift",)))),
        ("Shift+Tab and Tab", lambda: (browser.press("Tab", ("Shift",)), browser.press("Tab"))),
        ("a click on the page around the screen", lambda: browser.click(12, 12)),
    ]
    if browser.touches:
        gestures.append(("a tap on the answer box", lambda: session.tap(exercise.screen, "Text1")))
    for what, gesture in gestures:
        gesture()
        time.sleep(0.2)
        right = exercise.right()
        browser.type_text(right)
        exercise.box_holds(right, "after " + what)
        exercise.judged_right("after " + what)
    return "keys reach the exercise after %s" % ", ".join(what for what, _ in gestures)


def keyboard_walk(session):
    """The drill by the keyboard alone: Tab to the true-or-false entry,
    Enter; Tab to the false label, Space; Tab home, Enter; Tab to the exit,
    Enter."""
    browser = session.browser
    session.load()
    session.wait_active("Form5", 10)

    def tab_to(name, control):
        for _ in range(6):
            if session.visible()["focus"] == control:
                return
            browser.press("Tab")
            time.sleep(0.05)
        raise Failure("%s: Tab never reached %s (at %s)" % (name, control, session.visible()["focus"]))

    tab_to("Form5", "Label4")
    browser.enter()
    session.wait_active("Form3")
    tab_to("Form3", "Label8")
    browser.press(" ")
    session.wait_texts("Form3", lambda t: t["Label3"] is not None, 3, "Space on the false label gave no verdict")
    tab_to("Form3", "Label11")
    browser.enter()
    session.wait_active("Form5")
    tab_to("Form5", "Label7")
    browser.enter()
    browser.wait_for("!document.getElementById('ended').hidden", 5, "the ended page after Enter on the exit")
    return "the keyboard alone opened an exercise, answered, went home and ended the drill"


def taps(session):
    """A tap where the mouse last clicked, and taps on one spot seconds
    apart, each act; a double tap is still one."""
    session.load()
    menu = session.wait_screen("Form5", 10)
    session.click(menu, "Label4")
    screen = session.wait_screen("Form3")

    def answers():
        texts = session.texts("Form3")
        return count(texts["Label4"]) + count(texts["Label5"])

    def after_pause(done):
        session.wait_texts("Form3", lambda t: t["Label3"] is None and count(t["Label6"]) == done + 1, 5,
                           "the next question did not come after answer %d" % done)

    gestures = (("a mouse click on the true label", session.click),
                ("a tap where the mouse clicked", session.tap),
                ("a second tap on that spot", session.tap),
                ("a third tap on that spot", session.tap))
    for done, (what, gesture) in enumerate(gestures, start=1):
        gesture(screen, "Label7")
        session.wait_texts("Form3", lambda t, n=done: count(t["Label4"]) + count(t["Label5"]) == n, 3,
                           "%s gave no verdict (%d answers before it)" % (what, done - 1))
        time.sleep(1.0)
        after_pause(done)
    check(answers() == len(gestures), "more verdicts than presses")
    session.home("Form3", use_tap=True)

    # In the answer box: taps a second apart leave the text as it is; a
    # double tap selects the number, as a double click does.
    exercise = Exercise(session, use_tap=True)
    browser = session.browser
    session.tap(exercise.screen, "Text1")
    browser.type_text("12")
    exercise.box_holds("12", "before the taps")
    session.tap(exercise.screen, "Text1")
    time.sleep(1.0)
    session.tap(exercise.screen, "Text1")
    # Each tap puts the cursor where it lands.
    browser.type_text("3")
    session.wait_texts("Form2", lambda t: sorted(t["Text1"]) == ["1", "2", "3"], 3,
                       "two taps a second apart on the box, then 3: not the three digits")
    x, y = session.centre_of(exercise.screen, "Text1")
    time.sleep(1.0)
    browser.tap(x, y)
    time.sleep(0.08)
    browser.tap(x, y)
    browser.type_text("4")
    exercise.box_holds("4", "a double tap on the box, then 4")
    return "a tap where the mouse clicked acts, taps on one spot seconds apart are each a tap, a double tap is one"


def hold_enter(browser, seconds):
    """Enter down, repeated as a held key repeats, then up."""
    key = {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13, "nativeVirtualKeyCode": 13}
    browser.cdp("Input.dispatchKeyEvent", {"type": "keyDown", "text": "\r", **key})
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(0.033)
        browser.cdp("Input.dispatchKeyEvent", {"type": "keyDown", "text": "\r", "autoRepeat": True, **key})
    browser.cdp("Input.dispatchKeyEvent", {"type": "keyUp", **key})


def held_enter(session):
    """Enter held down past the pause, its repeats marked as the browser
    marks them, is one answer."""
    browser = session.browser
    session.load()
    exercise = Exercise(session, use_tap=False)
    right = exercise.right()
    browser.type_text(right)
    exercise.box_holds(right, "before the held Enter")
    hold_enter(browser, 3.5)
    time.sleep(0.3)
    texts = exercise.texts()
    check(count(texts["Label4"]) == 1 and count(texts["Label5"]) == 0,
          "Enter held 3.5 s: right %r, wrong %r, not one right answer" % (texts["Label4"], texts["Label5"]))
    return "a held Enter is one answer"
