"""The page as a pupil who cannot see the screen meets it in a browser:
Orca, with speech-dispatcher writing what it says to a file, on the test's
own display, buses and folders (tests/x11/screen-reader.sh makes them and
starts this; the desktop walk's helpers are reused), and Chromium or
Firefox ESR with their accessibility on, showing the site as its server
serves it (serve() below). Keys only, through XTest (xdotool): the menu,
then each exercise and home again.

It checks what Orca says: the menu once the page has it, and no offer to
translate the page; each control's name on Tab and Shift+Tab, home's too;
the arrows and Enter reaching the program (Orca in focus mode, not reading
the page); each question once when its screen opens, and the typed
answer's box named as it takes the focus; each verdict once;
nothing said by an exercise left during its pause; once the program says
numbers in a spoken form, each point said; each screen's AT-SPI tree in
reading order. It prints what Orca
said at each step.

WebKitGTK (BROWSER webkit) has its AT-SPI tree checked in reading order
only, on the menu and the typed answer's exercise.

usage: screen-reader.py WORK BROWSER SITE   (BROWSER: chromium, firefox or webkit)
A failed run copies Orca's debug log to KELUMO_ORCA_LOG where it is set.
"""

import glob
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
from server import Server  # noqa: E402

# The desktop walk's Orca, speech, keys and waits (its module reads WORK
# from sys.argv[1], as this one does).
_spec = importlib.util.spec_from_file_location("desktop_walk", os.path.join(ROOT, "tests", "x11", "screen-reader.py"))
desktop = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(desktop)
Failure, check, press, wait_for = desktop.Failure, desktop.check, desktop.press, desktop.wait_for
Atspi, GLib = desktop.Atspi, desktop.GLib

work, browser, site = sys.argv[1:4]
ENTRIES = ["اكتب العلامة العشرية لناتج الضرب", "اختر ناتج الضرب الصحيح", "اختر علامة صح و علامة خطأ"]
EXIT = "خروج"
BOX = "ناتج الضرب"
MENU = "Kelumo"
HOME = desktop.HOME
RIGHT = desktop.RIGHT
TRUE, FALSE = desktop.TRUE, desktop.FALSE
TRANSLATE = "Translate this page"
with open(os.path.join(ROOT, "screens", "ExerciseScreen.h"), encoding="utf-8") as _header:
    PAUSE = int(re.search(r"kPauseMilliseconds = (\d+);", _header.read()).group(1)) / 1000


# A question as the voice gets it: its premise, whatever the speech server
# made of its × and = (its rules for Arabic say them as words, its English
# ones, at some levels, leave them out).
QUESTION = re.compile(r"إذا علمت")
ORCA_ENDED = []
# libatspi's app_startup_time, in seconds
ATSPI_STARTUP = 15
# A control as Orca names it when the focus comes to it.
CONTROL = re.compile(r"(push button|entry)\.?\s*$", re.M)


def serve(folder):
    """The site served on this machine: its address, and what ends it. The
    one place that knows how the site is served."""
    server = Server(folder)
    return server.url, server.close


def start_speech_and_orca(env):
    socket = os.environ["SPEECHD_ADDRESS"].split(":", 1)[1]
    speech_server = subprocess.Popen(
        ["speech-dispatcher", "-s", "-t", "0", "-C", os.path.join(work, "config", "speech-dispatcher"),
         "-L", work, "-l", "5", "-c", "unix_socket", "-S", socket, "-P", os.path.join(work, "speech-dispatcher.pid")],
        env=dict(env, LC_ALL="C.UTF-8"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop.STARTED.append(speech_server)
    orca = desktop.ORCA = subprocess.Popen(
        ["orca", "-u", os.path.join(work, "orca"), "--debug-file", os.path.join(work, "orca.log")],
        env=dict(env, PATH=os.path.join(work, "bin") + os.pathsep + env["PATH"]),
        stdout=open(os.path.join(work, "orca.out"), "w"), stderr=subprocess.STDOUT)
    desktop.STARTED.append(orca)
    speech = desktop.Speech()
    wait_for(lambda: speech.text().strip() or orca.poll() is not None, "Orca's first words", 30)
    check(orca.poll() is None, "Orca ended with status %s before it said a word" % orca.returncode)
    return speech


def start_browser(env, url):
    """The browser, its profile in WORK, its accessibility on, at URL; its
    offer to translate left as a pupil's browser has it."""
    env = dict(env, GNOME_ACCESSIBILITY="1", ACCESSIBILITY_ENABLED="1")
    if browser == "chromium":
        command = ["chromium", "--user-data-dir=" + os.path.join(work, "chromium"), "--no-first-run",
                   "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--password-store=basic", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                   "--ignore-gpu-blocklist", "--force-renderer-accessibility", "--window-position=0,0",
                   "--window-size=1024,768", *(["--no-sandbox"] if os.geteuid() == 0 else []), url]
    elif browser == "webkit":
        found = glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")
        check(found, "no MiniBrowser found (Debian package libwebkit2gtk-4.1-0)")
        command = [found[0], "--geometry=1024x768", url]
    else:
        profile = os.path.join(work, "firefox")
        os.makedirs(profile)
        preferences = {"browser.shell.checkDefaultBrowser": False, "browser.startup.homepage_override.mstone": "ignore",
                       "startup.homepage_welcome_url": "", "browser.aboutwelcome.enabled": False,
                       "datareporting.policy.dataSubmissionEnabled": False,
                       "toolkit.telemetry.reportingpolicy.firstRun": False, "app.update.disabledForTesting": True,
                       "trailhead.firstrun.didSeeAboutWelcome": True}
        with open(os.path.join(profile, "user.js"), "w") as f:
            for name, value in preferences.items():
                f.write("user_pref(%s, %s);\n" % (repr(name).replace("'", '"'),
                                                  str(value).lower() if isinstance(value, bool) else '"%s"' % value))
        command = ["firefox-esr", "--no-remote", "--profile", profile, "--width", "1024", "--height", "768", url]
    process = subprocess.Popen(command, env=env, stdout=open(os.path.join(work, "browser.log"), "w"),
                               stderr=subprocess.STDOUT)
    desktop.STARTED.append(process)
    return process


def browser_known():
    """Whether the browser is an application of the AT-SPI tree."""
    names = {"chromium": "Chromium", "firefox": "Firefox"}
    try:
        return any(app.get_name() == names[browser] for app in children(Atspi.get_desktop(0)))
    except GLib.Error:
        return False


def open_site(env, url):
    """The browser started on a blank page, and the site's address then
    typed in its address bar (Enter is the caller's). For an application it met
    less than ATSPI_STARTUP ago, Orca's AT-SPI library waits that long for
    each answer (then 0.8 s), and Orca ends itself when one event takes it
    10 s: a browser that, still starting on a busy machine, is slow to
    answer a question about the page would end Orca then. The site is
    opened once the browser is past it."""
    start_browser(env, "about:blank")
    wait_for(browser_known, "the browser in the AT-SPI tree", 60)
    time.sleep(ATSPI_STARTUP)
    desktop.settle()
    press("ctrl+l")
    desktop.type_text(url)


def shown(said):
    """What Orca said, its numbers as the screen shows them: the desktop
    walk's reading of the spoken form where the program has one."""
    return desktop.shown(said) if hasattr(desktop, "shown") else said


def check_points(what, said):
    """Every number said with its point, once the program says it as a
    word (the desktop walk then knows a point lost on the way)."""
    lost = getattr(desktop, "POINT_LOST", None)
    check(lost is None or not lost.search(said), "%s: a number said without its point: %r" % (what, said))


def said_line(said, name):
    """Whether a line of SAID starts with NAME as a whole: a control named."""
    return re.search(r"(^|\n)%s( |\.|$)" % re.escape(name), shown(said), re.M) is not None


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def find(node, role, depth=0):
    """The first node in ROLE under NODE, searched depth first."""
    for child in children(node):
        if child.get_role() == role:
            return child
        if depth < 30:
            found = find(child, role, depth + 1)
            if found is not None:
                return found
    return None


def shown_screen():
    """The shown screen in the browser's AT-SPI tree: its tool bar's nodes in
    their order, each as (role, name or text)."""
    top = Atspi.get_desktop(0)
    for app in children(top):
        # A page that loads replaces its objects, and an engine its helper
        # processes: what went away while it was read is not shown yet.
        try:
            document = find(app, Atspi.Role.DOCUMENT_WEB)
            screen = document and find(document, Atspi.Role.TOOL_BAR)
            if screen is None:
                continue
            nodes = []
            for node in children(screen):
                text = node.get_name()
                if not text and "Text" in node.get_interfaces():
                    text = Atspi.Text.get_text(node, 0, -1)
                nodes.append((node.get_role(), text.strip()))
            return nodes
        except GLib.Error:
            continue
    return None


def check_reading_order(what):
    """The screen's nodes in reading order: the question's lines (the
    menu's title), then the controls that answer (its entries), then the
    feedback and the counters, home (the exit) last."""
    nodes = wait_for(shown_screen, "%s: a tool bar in the browser's AT-SPI tree" % what)
    rank = []
    for role, text in nodes:
        if text in (HOME, EXIT):
            rank.append(3)
        elif text == MENU:
            rank.append(0)
        elif role in (Atspi.Role.ENTRY, Atspi.Role.PUSH_BUTTON):
            rank.append(1)
        elif re.search(r"×[0-9.]+=|^إذا|^اختر", re.sub(r"\s*فاصلة\s*\.", ".", text)) and 2 not in rank:
            rank.append(0)
        else:
            rank.append(2)
    check(rank == sorted(rank) and rank and rank[-1] == 3,
          "%s: the tree's order is not the reading order: %s" % (what, nodes))
    return nodes


def tree_only():
    """WebKitGTK, which Orca 43 reads through no script of its own for a
    browser: its AT-SPI tree in reading order on the menu and in the typed
    answer's exercise, opened by Enter."""
    wait_for(lambda: (shown_screen() or [(None, "")])[-1][1] == EXIT, "the menu in WebKitGTK's AT-SPI tree", 90)
    check_reading_order("WebKitGTK's menu")
    desktop.settle()
    press("Return")
    wait_for(lambda: any(role == Atspi.Role.ENTRY for role, _ in shown_screen() or []),
             "the typed answer's exercise in WebKitGTK's AT-SPI tree")
    check_reading_order("WebKitGTK's typed answer")


class Walk:
    def __init__(self, speech):
        self.speech = speech
        self.heard = []

    def step(self, what, keys, words, seconds=10):
        """KEYS pressed, then Orca heard to say WORDS (all of them, in any
        order), or, with no WORDS, a control it came to; returns what it
        said."""
        self.speech.mark()
        if keys:
            press(*keys)
        for word in words:
            self.speech.wait(word, "%s: %r" % (what, word), seconds)
        if not words:
            # A busy machine's Orca may take its time: a key that moves
            # the focus is heard once a control's name is said.
            wait_for(lambda: CONTROL.search(self.speech.new()), "%s: Orca to say where the focus went; it said %r"
                     % (what, self.speech.new()), seconds)
        desktop.settle()
        said = self.speech.new()
        self.heard.append((what, said))
        return said

    def question(self, what, keys):
        """Opens an exercise: its question, said once; the question as the
        page's tree has it, with its × and =, which the voice may not get."""
        self.speech.mark()
        press(*keys)
        wait_for(lambda: QUESTION.search(shown(self.speech.new())), "%s: Orca to say the question; it said %r"
                 % (what, self.speech.new()))
        time.sleep(1)
        desktop.settle()
        said = self.speech.new()
        check_points(what, said)
        lines = [line.strip().rstrip(".") for line in shown(said).splitlines() if QUESTION.search(line)]
        check(len(lines) == 1, "%s: the question said %d times: %r" % (what, len(lines), said))
        self.heard.append((what, said))
        nodes = check_reading_order(what)
        return "\n".join(shown(text) for _, text in nodes)

    def verdict(self, what, keys):
        said = self.step(what, keys, [RIGHT.strip()])
        check_points(what, said)
        check(said.count(RIGHT.strip()) == 1, "%s: the verdict said %d times: %r"
              % (what, said.count(RIGHT.strip()), said))
        return said

    def to(self, name, key, what, tries=4):
        """KEY pressed until Orca says NAME."""
        for _ in range(tries):
            said = self.step("%s: %s" % (what, key), [key], [])
            if said_line(said, name):
                return said
        raise Failure("%s: %s never reached %r" % (what, key, name))

    def home(self, what, entry):
        """Tab to home, Enter: the menu, the entry just left focused."""
        self.to(HOME, "Tab", what + ", home")
        return self.step(what + ", Enter on home", ["Return"], [entry])


def main():
    env = dict(os.environ, LANG="C.UTF-8", LANGUAGE="en")
    speech = start_speech_and_orca(env)
    Atspi.init()
    url, stop_serving = serve(site)
    walk = Walk(speech)
    try:
        speech.mark()
        if browser == "webkit":
            start_browser(env, url)
            tree_only()
            return
        open_site(env, url)
        said = walk.step("the page loads", ["Return"], [MENU, ENTRIES[0]], 90)
        time.sleep(1)
        said += speech.new()
        check(TRANSLATE not in said, "the browser's offer to translate the page was read: %r" % said)

        # The menu: Tab and Shift+Tab name each entry; the arrows move
        # among them, Enter opens the first.
        # The menu as it loaded: the arrows move among its entries, Tab and
        # Shift+Tab name each; Enter opens the first.
        moved = walk.step("menu, Down", ["Down"], [])
        check(any(name in moved for name in ENTRIES[1:] + [EXIT]), "menu: Down reached no other entry: %r" % moved)
        walk.step("menu, Up", ["Up"], [ENTRIES[0]])
        walk.step("menu, Tab", ["Tab"], [ENTRIES[1]])
        walk.step("menu, Tab", ["Tab"], [ENTRIES[2]])
        walk.step("menu, Shift+Tab", ["shift+Tab"], [ENTRIES[1]])
        walk.step("menu, Shift+Tab", ["shift+Tab"], [ENTRIES[0]])

        # The typed answer: the question once, the right product, its
        # verdict once; home during the pause, and the hidden exercise
        # says nothing when its pause ends.
        question = walk.question("Form2 opens by Enter", ["Return"])
        check(said_line(walk.heard[-1][1], BOX), "Form2 opens: its answer box, which has the focus, not named: %r"
              % walk.heard[-1][1])
        product = desktop.product_text(*desktop.last_equation(question)[:2])
        desktop.type_text(product)
        walk.verdict("Form2, the product and Enter", ["Return"])
        walk.step("Form2, Tab", ["Tab"], [HOME])
        walk.step("Form2, Shift+Tab", ["shift+Tab"], [BOX])
        walk.home("Form2", ENTRIES[0])
        speech.mark()
        time.sleep(PAUSE + 1)
        desktop.settle()
        quiet = speech.new()
        check(not QUESTION.search(shown(quiet)), "the hidden exercise said its next question: %r" % quiet)

        # The product choice: the arrows to the right product, Enter.
        walk.to(ENTRIES[1], "Tab", "menu")
        question = walk.question("Form4 opens by Enter", ["Return"])
        product = desktop.product_text(*desktop.last_equation(question)[:2])
        if not said_line(walk.heard[-1][1], product):
            walk.to(product, "Left", "Form4")
        walk.verdict("Form4, Enter on the product", ["Return"])
        walk.home("Form4", ENTRIES[1])

        # True or false: the statement judged, Space.
        walk.to(ENTRIES[2], "Tab", "menu")
        statement = walk.question("Form3 opens by Enter", ["Return"])
        x, y, z = desktop.last_equation(statement)
        truth = desktop.decimal.Decimal(x) * desktop.decimal.Decimal(y) == desktop.decimal.Decimal(z or "0")
        if not truth:
            walk.to(FALSE, "Left", "Form3")
        walk.verdict("Form3, Space on %s" % (TRUE if truth else FALSE), ["space"])
        walk.home("Form3", ENTRIES[2])
    finally:
        # Orca ended before the walk did: its status (-9: its own check
        # for an application that does not answer).
        ORCA_ENDED.append(desktop.ORCA.poll() if desktop.ORCA is not None else None)
        desktop.end_what_was_started()
        stop_serving()

    for what, said in walk.heard:
        print("%s: %s" % (what, " | ".join(line.strip() for line in said.splitlines() if line.strip())))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("screen reader in %s: %s" % (browser, failure), file=sys.stderr)
        if ORCA_ENDED and ORCA_ENDED[0] is not None:
            print("Orca had ended, status %s" % ORCA_ENDED[0], file=sys.stderr)
        print("Orca said:\n" + (desktop.Speech().text() or "nothing"), file=sys.stderr)
        if os.environ.get("KELUMO_ORCA_LOG"):
            shutil.copy(os.path.join(work, "orca.log"), os.environ["KELUMO_ORCA_LOG"])
        sys.exit(1)
