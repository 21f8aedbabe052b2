#!/usr/bin/python3
"""The black box of the browser build: the site served on 127.0.0.1 and
opened in Chromium (headless), Firefox and WebKitGTK (browsers.py), each
driven from outside by its WebDriver with clicks, taps and keys. What is on
the screen is checked in screenshots; the texts, which the canvas does not
give away, through the page's read-only view of the visible screens
(kelumoScreens).

The sessions named (all unless any is: the three engines', "Chromium
tablets", the tablets' on-screen keyboards, and "Chromium devices", taps,
a held key, the page from a file and without WebGL) run at once. Each says in one line what passed, or what
failed with a screenshot of the page at the failure,
PICTURES_DIR/failure-SESSION.png; its other screenshots go to
PICTURES_DIR/ENGINE/ (chromium, firefox, webkitgtk).

usage: blackbox.py SITE_DIR PICTURES_DIR [SESSION...]"""

import concurrent.futures
import decimal
import multiprocessing
import os
import re
import sys
import time
import traceback

from PIL import Image

# The browsers' drivers and the site's server and maker live with the build, in tools/web/.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))
from browsers import ENGINES, HEIGHT, WIDTH, Chromium, Failure  # noqa: E402
from server import Server  # noqa: E402
import devices  # noqa: E402
from accessible import AccessibilityTree, engine_tree  # noqa: E402
from texts import ENDED, RIGHT, WRONG, check, equation, product_text  # noqa: E402

PAGE = (0x33, 0x33, 0x33)
SPLASH = (418, 458)
WINDOW = (800, 600)

HOME = {"Form2": "Label7", "Form4": "Label7", "Form3": "Label11"}


def pause_milliseconds():
    """The exercises' pause after an answer, as the program has it."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "screens", "ExerciseScreen.h")
    with open(header, encoding="utf-8") as f:
        return int(re.search(r"kPauseMilliseconds = (\d+);", f.read()).group(1))


PAUSE = pause_milliseconds()


def near(pixel, colour, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def centred(size):
    return ((WIDTH - size[0]) // 2, (HEIGHT - size[1]) // 2)


def has_colour(image, box, colour, tolerance=6):
    region = image.crop(box)
    return any(near(p, colour, tolerance) for p in region.getdata())


def bounding_box(image, colour):
    pixels = image.load()
    xs, ys = [], []
    for y in range(0, image.height):
        for x in range(0, image.width):
            if near(pixels[x, y], colour, 2):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


def splash_picture(site, ratio):
    """The page's picture of the splash at a device pixel ratio, as the
    site's index.html names it."""
    with open(os.path.join(site, "index.html"), encoding="utf-8") as page:
        srcset = re.search(r'<img id="splash"[^>]* srcset="([^"]*)"', page.read())
    check(srcset, "the page has no picture of the splash")
    for source in srcset.group(1).split(","):
        name, density = source.split()
        if float(density.rstrip("x")) == ratio:
            return Image.open(os.path.join(site, name)).convert("RGB")
    raise Failure("the page has no picture of the splash at %gx: %s" % (ratio, srcset.group(1)))


def differing(image, picture, tolerance=6):
    """How many pixels of IMAGE differ from PICTURE's beyond the tolerance."""
    if image.size != picture.size:
        return image.width * image.height
    return sum(1 for a, b in zip(image.getdata(), picture.getdata()) if not near(a, b, tolerance))


class Session:
    def __init__(self, browser, url, pictures):
        self.browser = browser
        self.url = url
        self.pictures = pictures

    def now(self):
        return self.browser.evaluate("performance.now()")

    def screens(self):
        return self.browser.evaluate(
            "window.kelumoInstance && window.kelumoInstance.kelumoScreens"
            " ? JSON.parse(window.kelumoInstance.kelumoScreens()) : []")

    def visible(self):
        screens = self.screens()
        return screens[0] if len(screens) == 1 else None

    def wait_screen(self, name, timeout=5):
        return self.wait_for_one((name,), timeout)

    def wait_for_one(self, names, timeout=5):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            screen = self.visible()
            if screen and screen["name"] in names:
                return screen
            time.sleep(0.02)
        raise Failure("none of %s is the one screen shown within %.0f s (shown: %s)"
                      % (names, timeout, [s["name"] for s in self.screens()]))

    # Keys go to the active window, which the browser hands over a moment
    # after a screen is shown.
    def wait_active(self, name, timeout=5):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            screen = self.visible()
            if screen and screen["name"] == name and screen.get("active"):
                return screen
            time.sleep(0.02)
        raise Failure("%s is not the active screen within %.0f s (shown: %s)"
                      % (name, timeout, [(s["name"], s.get("active")) for s in self.screens()]))

    @staticmethod
    def control(screen, name):
        for control in screen["controls"]:
            if control["name"] == name:
                return control
        raise Failure("%s has no control %s" % (screen["name"], name))

    def texts(self, name):
        screen = self.wait_screen(name)
        return {c["name"]: (c["text"] if c["visible"] else None) for c in screen["controls"]}

    def centre_of(self, screen, name):
        control = self.control(screen, name)
        return control["x"] + control["w"] / 2, control["y"] + control["h"] / 2

    # A press soon after the one that brought the pupil to this screen is
    # the second half of a double click, which the screens ignore: each
    # click waits out the double-click interval.
    def click(self, screen, name):
        time.sleep(0.6)
        self.browser.click(*self.centre_of(screen, name))

    def tap(self, screen, name):
        time.sleep(0.6)
        self.browser.tap(*self.centre_of(screen, name))

    def save(self, image, name):
        image.save(os.path.join(self.pictures, name))

    def load(self):
        """Loads the page until the program's first frame is on the screen
        and the page's picture of the splash has given way to it; returns
        when the pupil first saw the splash, the page's picture or, without
        one, that frame (ms since the navigation)."""
        self.browser.navigate(self.url)
        return self.arrived()

    def arrived(self):
        """Waits for the program's first frame on the screen; when the pupil
        first saw the splash."""
        self.browser.wait_for("window.kelumoTimes && 'drawn' in window.kelumoTimes", 90,
                              "the program's first frame")
        return self.browser.evaluate("window.kelumoTimes.splashSeen || window.kelumoTimes.drawn")

    def check_window_place(self, image, size, background, what):
        left, top = centred(size)
        check(near(image.getpixel((left - 2, top - 2)), PAGE) and near(image.getpixel((8, 8)), PAGE)
              and near(image.getpixel((WIDTH - 8, HEIGHT - 8)), PAGE),
              "%s: the page around the screen is not #333333" % what)
        check(near(image.getpixel((left + 2, top + 2)), background),
              "%s: no window at its place (%d, %d): %s" % (what, left, top, image.getpixel((left + 2, top + 2))))

    # Splash at its place in the design's colours, then the menu 3 s later.
    def splash_and_menu(self, site):
        # The splash as the pupil first sees it: the page's picture, the
        # moment the page has loaded (or the program's, where it was that
        # quick).
        self.browser.navigate(self.url)
        image = self.browser.screenshot()
        first = self.arrived()
        drawn = self.browser.screenshot()
        shown = self.visible()
        # The menu's time, from the program's screens, before the slower
        # checks of the pictures.
        last_splash = first
        while True:
            started = self.now()
            screen = self.visible()
            if screen and screen["name"] == "Form5":
                break
            last_splash = started
            check(started - first < 8000, "no menu 8 s after the splash was first seen")
            time.sleep(0.01)
        seen = started - first
        self.save(image, "web-splash.png")
        left, top = centred(SPLASH)
        picture = splash_picture(site, 1)
        check(picture.size == SPLASH, "the page's picture of the splash is %s, not %s" % (picture.size, SPLASH))
        differ = differing(image.crop((left, top, left + SPLASH[0], top + SPLASH[1])), picture)
        check(differ == 0, "%d pixels of the splash first seen differ from the page's picture of it" % differ)
        # The program's own splash is the same pixels, where it was still on
        # the screen once drawn: its 3 s count from the picture, and a
        # program slow to start (WebKitGTK's, 2.3 to 2.8 s) shows it for a
        # moment only, or not at all.
        program = "no time left for the program's own"
        if shown and shown["name"] == "Form1":
            differ = differing(drawn.crop((left, top, left + SPLASH[0], top + SPLASH[1])), picture)
            check(differ == 0, "%d pixels of the program's splash differ from the page's picture of it" % differ)
            program = "the program's the same pixels"
        box = bounding_box(image, (0x40, 0x00, 0x00))
        check(box == (left, top, left + SPLASH[0], top + SPLASH[1]),
              "the splash's #400000 window is at %s, not centred at %s" % (box, (left, top) + SPLASH))
        self.check_window_place(image, SPLASH, (0x40, 0x00, 0x00), "splash")

        def band(y0, y1):
            return (left, top + y0, left + SPLASH[0], top + y1)
        check(near(image.getpixel((left + 45, top + 77)), (0, 0, 0)), "the splash's black panel is missing")
        for colour, y0, y1, what in [((0x00, 0xFF, 0x00), 16, 60, "credit line"),
                                     ((0xFF, 0xFF, 0xFF), 80, 124, "title"),
                                     ((0xFF, 0x80, 0xFF), 128, 172, "class line"),
                                     ((0xC0, 0xFF, 0xFF), 184, 228, "semester line"),
                                     ((0xFF, 0xC0, 0xC0), 280, 324, "rights line"),
                                     ((0xFF, 0xC0, 0x80), 328, 442, "contact lines")]:
            check(has_colour(image, band(y0, y1), colour), "the splash's %s is not drawn in %s" % (what, colour))

        menu_left, menu_top = centred(WINDOW)
        check(last_splash - first >= 2900 or seen >= 2950,
              "the menu was on screen %.0f ms after the splash was first seen" % seen)
        # Late only by what a busy machine adds (the menu's time to its
        # frame is loading.py's, filmed). The same bounds hold in the three
        # engines, each at the menu alone (session_in).
        check(seen <= 4500, "the menu came %.0f ms after the splash was first seen, not 3000" % seen)
        self.wait_screen("Form5")
        image = self.browser.screenshot()
        self.save(image, "web-menu.png")
        self.check_window_place(image, WINDOW, (0, 0, 0), "menu")
        check(has_colour(image, (menu_left, menu_top, menu_left + 800, menu_top + 600), (0xFF, 0xC0, 0x80)),
              "the menu's ovals are not drawn in #FFC080")
        check(has_colour(image, (menu_left, menu_top, menu_left + 800, menu_top + 600), (0xFF, 0x00, 0xFF)),
              "the menu's entries are not drawn in #FF00FF")
        return ("splash centred in its colours, the page's picture's pixels, %s, menu %.0f ms after it was first seen"
                % (program, seen))

    def home(self, name, use_tap=False):
        screen = self.wait_screen(name)
        (self.tap if use_tap else self.click)(screen, HOME[name])
        self.wait_screen("Form5")

    def open_from_menu(self, entry, target, use_tap=False):
        menu = self.wait_screen("Form5")
        (self.tap if use_tap else self.click)(menu, entry)
        return self.wait_screen(target)

    def wait_texts(self, name, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            texts = self.texts(name)
            if condition(texts):
                return texts
            time.sleep(0.02)
        raise Failure("%s: %s; the texts: %s" % (name, what, self.texts(name)))

    # TREE, in Chromium, reads the accessibility tree on the way: the menu
    # and the exercise in it, the verdicts and the next question said, and
    # the exercise opened and left through it.
    def decimal_point(self, tree=None):
        if tree:
            outlines = [tree.menu()]
            self.wait_screen("Form2")
        else:
            self.open_from_menu("Label2", "Form2")
        image = self.browser.screenshot()
        self.save(image, "web-decimal-point.png")
        self.check_window_place(image, WINDOW, (0, 0, 0), "Form2")
        texts = self.texts("Form2")
        a, b, _ = equation(texts["Label2"])
        right = product_text(a, b)
        check(texts["Label3"] is None, "the feedback line shows before an answer")
        if tree:
            outlines.append(tree.exercise())
        self.wait_active("Form2")
        self.browser.type_text(right)
        typed = self.wait_texts("Form2", lambda t: t["Text1"] == right, 3, "the typed answer is not in the box")
        answered = self.now()
        self.browser.enter()
        texts = self.wait_texts("Form2", lambda t: t["Label3"] is not None, 3, "no verdict after Enter")
        check(texts["Label3"] == RIGHT, "the right answer %s was judged %r" % (right, texts["Label3"]))
        check(texts["Label4"] == "عدد الاجابات الصحيحة :  1", "right counter: %r" % texts["Label4"])
        check(texts["Label9"] == "ممتاز", "grade: %r" % texts["Label9"])
        if tree:
            tree.wait_said(texts["Label3"] + "\n" + texts["Label9"], "the right answer's verdict")
        self.save(self.browser.screenshot(), "web-decimal-point-right.png")
        question = texts["Label2"]
        texts = self.wait_texts("Form2", lambda t: t["Label3"] is None and t["Text1"] == "", 5,
                                "the next question did not come")
        pause = self.now() - answered
        check(PAUSE - 50 <= pause <= PAUSE + 1500,
              "the next question came %.0f ms after the answer, not %d" % (pause, PAUSE))
        check(texts["Label6"] == "عدد الأسئلة :  2", "question counter: %r" % texts["Label6"])
        if tree:
            tree.wait_said(texts["Label1"] + " " + texts["Label2"], "the next question")
            tree.exercise()
        del question, typed
        a, b, _ = equation(texts["Label2"])
        right = product_text(a, b)
        wrong = "0" if right != "0" else "1"
        self.browser.type_text(wrong)
        self.wait_texts("Form2", lambda t: t["Text1"] == wrong, 3, "the typed answer is not in the box")
        self.browser.enter()
        texts = self.wait_texts("Form2", lambda t: t["Label3"] is not None, 3, "no verdict after Enter")
        check(texts["Label3"] == WRONG + right, "the wrong answer was judged %r" % texts["Label3"])
        check(texts["Label5"] == "عدد الاجابات الخاطئة :  1", "wrong counter: %r" % texts["Label5"])
        check(texts["Label9"] == "تدرب أكثر", "grade after one of two: %r" % texts["Label9"])
        if not tree:
            self.home("Form2")
            return "typed answers judged right and wrong, the next question %.0f ms later" % pause
        tree.wait_said(texts["Label3"] + "\n" + texts["Label9"], "the wrong answer's verdict")
        tree.home()
        self.wait_screen("Form5")
        with open(os.path.join(self.pictures, "accessibility-tree.txt"), "w") as figure:
            for screen, outline in zip(("Form5", "Form2"), outlines):
                figure.write("%s\n%s\n" % (screen, "\n".join(outline)))
        return ("typed answers judged right and wrong, the next question %.0f ms later; in the accessibility "
                "tree the menu's entries and the exercise's texts and box, the verdicts and the question said, "
                "the exercise opened and left through it" % pause)

    def product_choice(self, tree=None):
        screen = self.open_from_menu("Label3", "Form4")
        self.save(self.browser.screenshot(), "web-product-choice.png")
        if tree:
            tree.choice()
        texts = self.texts("Form4")
        a, b, _ = equation(texts["Label2"])
        right = product_text(a, b)
        button = next((n for n in ("Command1", "Command2", "Command3") if texts[n] == right), None)
        check(button, "no button offers the product %s: %s" % (right, texts))
        self.click(screen, button)
        texts = self.wait_texts("Form4", lambda t: t["Label3"] is not None, 3, "no verdict after the click")
        check(texts["Label3"] == RIGHT, "the right button was judged %r" % texts["Label3"])
        self.home("Form4")

    def true_or_false(self):
        screen = self.open_from_menu("Label4", "Form3")
        self.save(self.browser.screenshot(), "web-true-or-false.png")
        texts = self.texts("Form3")
        x, y, z = equation(texts["Label2"])
        truth = decimal.Decimal(x) * decimal.Decimal(y) == decimal.Decimal(z)
        self.click(screen, "Label7" if truth else "Label8")
        texts = self.wait_texts("Form3", lambda t: t["Label3"] is not None, 3, "no verdict after the click")
        check(texts["Label3"] == RIGHT, "the right label was judged %r" % texts["Label3"])
        self.home("Form3")

    # On a fresh page, as on a tablet that has only ever been touched.
    def tapping(self):
        self.load()
        self.open_from_menu("Label4", "Form3", use_tap=True)
        self.home("Form3", use_tap=True)
        self.open_from_menu("Label3", "Form4", use_tap=True)
        return "taps opened exercises and the home label"

    # Esc on the exercise the taps left open.
    def escape(self):
        self.wait_active("Form4")
        self.browser.escape()
        self.browser.wait_for("!document.getElementById('ended').hidden", 5, "the ended page after Esc")
        text = self.browser.evaluate("document.getElementById('ended').innerText")
        check(ENDED in text, "the ended page says %r" % text)
        check(self.screens() == [], "screens still shown after the end")
        image = self.browser.screenshot()
        self.save(image, "web-ended.png")
        check(near(image.getpixel((8, 8)), PAGE), "the ended page is not in the page's colour")
        self.browser.evaluate("document.getElementById('again').click()")
        time.sleep(0.5)
        self.browser.wait_for("window.kelumoTimes && 'drawn' in window.kelumoTimes", 90,
                              "the splash after starting again")
        # The splash, or the menu where the program came after the splash's time.
        self.wait_for_one(("Form1", "Form5"))
        return "Esc ended the drill with the ended page, and its control started it again"


def from_file(browser, site, pictures):
    browser.navigate("file://" + os.path.join(site, "index.html"))
    browser.wait_for("window.kelumoProblem === 'from-file'", 10, "the message for a page opened from a file")
    text = browser.evaluate("document.getElementById('problem').innerText")
    check("python3 -m http.server" in text and "افتحها من خادم ويب" in text and "Open it from a web server" in text,
          "the message for a page opened from a file says %r" % text)
    browser.screenshot().save(os.path.join(pictures, "web-file.png"))


def without_webgl(url, pictures):
    with Chromium(["--disable-webgl", "--disable-3d-apis"]) as browser:
        browser.navigate(url)
        browser.wait_for("window.kelumoProblem === 'no-webgl'", 10, "the message for a browser without WebGL")
        browser.screenshot().save(os.path.join(pictures, "web-no-webgl.png"))


class Turns:
    """The engines' turns at the menu, one engine at a time in the order
    they are given. An engine that fails before its turn takes it all the
    same (skip), so that those after it get theirs."""

    def __init__(self, context):
        self.next = context.Value("i", 0, lock=False)
        self.changed = context.Condition()
        self.index = None
        self.taken = False

    def __enter__(self):
        with self.changed:
            self.changed.wait_for(lambda: self.next.value == self.index)
        self.taken = True

    def __exit__(self, *exc):
        with self.changed:
            self.next.value += 1
            self.changed.notify_all()

    def skip(self):
        if not self.taken:
            with self:
                pass


# This process's engine's turn (main gives each process the shared turns).
TURN = None


def share(turns):
    global TURN
    TURN = turns


def session_in(browser, site, url, pictures):
    """What the engine runs, in this order; the lines that say what passed.
    Every engine runs the splash, the menu, the exercises, Esc and the ended
    page; the taps, where its driver makes touches. The page opened from a
    file and the browser without WebGL are Chromium's alone: they try the
    page, not the engine."""
    session = Session(browser, url, pictures)
    # The menu's time is seen through screenshots, which a busy machine
    # slows: one engine at a time loads the page and waits for the menu,
    # while the others start or go on with their exercises.
    with TURN:
        yield session.splash_and_menu(site)
    tree = AccessibilityTree(session) if browser.name == "Chromium" else None
    yield session.decimal_point(tree)
    if browser.name != "Chromium":
        yield engine_tree(session)
    session.product_choice(tree)
    session.true_or_false()
    yield "each menu entry opened its exercise, a right answer judged in each"
    if browser.touches:
        yield session.tapping()
    else:
        session.open_from_menu("Label3", "Form4")
    yield session.escape()
    # The keyboard stays with the program in every engine.
    yield devices.keyboard_stays(session)
    yield devices.keyboard_walk(session)


def tablets_in(browser, site, url, pictures):
    """One of Chromium's sessions beside the engines' own: the tablets'
    on-screen keyboards, which its emulation makes, each on a page of its
    own."""
    yield devices.on_screen_keyboards(Session(browser, url, pictures))


def devices_in(browser, site, url, pictures):
    """Another: taps and a held key, each on a page of its own; then the
    page opened from a file and Chromium without WebGL, which try the page,
    not the engine."""
    session = Session(browser, url, pictures)
    yield devices.taps(session)
    yield devices.held_enter(session)
    from_file(browser, site, pictures)
    yield "opened from a file, the page says how to serve it"
    browser.close()
    without_webgl(url, pictures)
    yield "without WebGL, the page says so"


# What runs, each in a process of its own: the three engines' sessions, and
# two more of Chromium's beside them, which start once the engines have had
# their turns at the menu.
SESSIONS = {
    **{name: (engine, session_in) for name, engine in ENGINES.items()},
    "Chromium tablets": (Chromium, tablets_in),
    "Chromium devices": (Chromium, devices_in),
}


def run(index, name, site, url, pictures):
    """The session of the engine NAME, INDEXth at the menu: whether it
    passed, and its line."""
    TURN.index = index
    engine, session = SESSIONS[name]
    start = time.monotonic()
    folder = os.path.join(pictures, engine.name.lower())
    os.makedirs(folder, exist_ok=True)
    picture = os.path.join(pictures, "failure-%s.png" % name.lower().replace(" ", "-"))
    # Not an earlier run's.
    if os.path.exists(picture):
        os.remove(picture)
    lines = []
    browser = None
    try:
        if session is not session_in:
            # Started once the engines have had their turns at the menu,
            # whose times a machine busy starting browsers would spoil.
            with TURN:
                pass
        browser = engine()
        for line in session(browser, site, url, folder):
            lines.append(line)
        return True, "%s %s: passed in %.0f s: %s" % (name, browser.version, time.monotonic() - start,
                                                      "; ".join(lines))
    except Exception as failure:
        said = str(failure) if isinstance(failure, Failure) else traceback.format_exc()
        text = "%s: FAILED after %.0f s: %s" % (name, time.monotonic() - start, said.strip())
        if browser:
            try:
                browser.screenshot().save(picture)
                text += "\n  the page at the failure: " + picture
            except Exception:
                pass
        for line in lines:
            text += "\n  passed before: " + line
        return False, text
    finally:
        if browser:
            browser.close()
        TURN.skip()


def main():
    site, pictures = (os.path.abspath(p) for p in sys.argv[1:3])
    names = sys.argv[3:] or list(SESSIONS)
    for name in names:
        if name not in SESSIONS:
            print("no such session: %s (%s)" % (name, ", ".join(SESSIONS)), file=sys.stderr)
            return 2
    # Those that wait for the engines' turns at the menu after them.
    names.sort(key=lambda name: SESSIONS[name][1] is not session_in)
    os.makedirs(pictures, exist_ok=True)
    server = Server(site)
    try:
        # The sessions at once, each in a process of its own: most of a
        # session is waiting (the splash's 3 s, the answer's pause, the
        # double-click interval), so that on two cores the five take
        # little longer than one. The turns at the menu go in the order of
        # ENGINES, the longest session first.
        context = multiprocessing.get_context("spawn")
        with concurrent.futures.ProcessPoolExecutor(len(names), context, initializer=share,
                                                    initargs=(Turns(context),)) as pool:
            runs = [pool.submit(run, index, name, site, server.url, pictures) for index, name in enumerate(names)]
            results = [r.result() for r in runs]
    finally:
        server.close()
    for passed, text in results:
        print(text, file=sys.stdout if passed else sys.stderr, flush=True)
    return 0 if all(passed for passed, _ in results) else 1


if __name__ == "__main__":
    sys.exit(main())
