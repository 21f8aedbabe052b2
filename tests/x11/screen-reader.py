"""The drill by keyboard alone, with Orca speaking: what the pupil hears.

Started by screen-reader.sh on the test's own display and session bus,
with its folder (WORK) and the program. Starts speech-dispatcher, whose
output module writes every utterance to WORK/spoken.txt, and Orca, waits for
Orca's first words, then starts the program and goes through it with keys
sent through the X server's XTest extension (xdotool), as a pupil's hand
would: one answer or more in each exercise, home, and Esc. Beside Orca, an
AT-SPI listener of this script's own records what the program tells screen
readers, and listens to the keys as a screen reader does.

For each exercise it checks what Orca said: the question when the screen
opens, the verdict (with the product when it was wrong) and the grade once
for each answer, also the same verdict twice in a row, and the next question
after the pause; that Orca failed on nothing; and that repeated Enters each
counted, with a screen reader's key listeners registered.

Orca speaks in the locale KELUMO_ORCA_LOCALE names (ar_EG, say), made in
WORK for it alone; in English where it is not set.

usage: screen-reader.py WORK PROGRAM [ARG...]
"""

import atexit
import decimal
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

RIGHT = "أحسنت إجابة صحيحة"
WRONG = "أخطأت الاجابة الصحيحة هي  "
ENTRIES = {"Form2": "اكتب العلامة العشرية لناتج الضرب", "Form4": "اختر ناتج الضرب الصحيح",
           "Form3": "اختر علامة صح و علامة خطأ"}
HOME = "الواجهة"
TRUE, FALSE = "صح", "خطأ"
# Orca fails on what it was told: the lines it writes to its log then
FAILED = ("bad content sent to speak", "Could not process")

work, program = sys.argv[1], sys.argv[2:]
spoken_file = os.path.join(work, "spoken.txt")
deadline = (int(os.environ["KELUMO_TEST_DEADLINE"]) / 1000 if os.environ.get("KELUMO_TEST_DEADLINE")
            else time.time() + 100)


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(condition, what, seconds=10):
    end = min(time.time() + seconds, deadline)
    while True:
        pump()
        result = condition()
        if result:
            return result
        if time.time() > end:
            raise Failure("waited %g s for %s" % (seconds, what))
        time.sleep(0.02)


def product_text(a, b):
    return format((decimal.Decimal(a) * decimal.Decimal(b)).normalize(), "f")


def last_equation(text):
    found = re.findall(r"([0-9.]+)×([0-9.]+)=([0-9.]*)", text)
    check(found, "no equation in %r" % text)
    return found[-1]


# What Orca said, as the output module wrote it: read as bytes, since the
# module may be in the middle of a character
class Speech:
    def __init__(self):
        self.mark()

    @staticmethod
    def written():
        try:
            with open(spoken_file, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def text(self):
        return self.written().decode("utf-8", "replace")

    def mark(self):
        self.since = len(self.written())

    def new(self):
        return self.written()[self.since:].decode("utf-8", "replace")

    def wait(self, words, what, seconds=10):
        wait_for(lambda: words in self.new(), "Orca to say %s (%r); it said %r" % (what, words, self.new()),
                 seconds)


# What the program tells screen readers, and the keys they hear
class Listener:
    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self.heard)
        for kind in ("object:state-changed:showing", "object:children-changed", "object:announcement"):
            self.listener.register(kind)

    def heard(self, event):
        try:
            role = event.source.get_role_name()
            name = event.source.get_name()
        except GLib.Error:
            role = name = "?"
        data = event.any_data
        if isinstance(data, Atspi.Accessible):
            try:
                data = data.get_name()
            except GLib.Error:
                data = "?"
        self.events.append((event.type, event.detail1, role, name, data))

    def telling(self, words):
        """The times the program told screen readers a line with the words:
        as an announcement, or as a notification that appeared."""
        return [e for e in self.events
                if (e[0] == "object:announcement" and words.strip() in str(e[4]))
                or (e[0] == "object:state-changed:showing" and e[1] == 1 and e[2] == "notification"
                    and words.strip() in e[3])]


ORCA = None
STARTED = []


@atexit.register
def end_what_was_started():
    for process in reversed(STARTED):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


def orca_busy_time():
    with open("/proc/%d/stat" % ORCA.pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def settle():
    """Waits until Orca has done with what came before, as a pupil who
    listens does. Qt gives a screen reader 100 ms to look at each key before
    the program takes it; Orca, busy with its log of everything, may take
    longer, and would then take the key for one made where its effect
    already is, and say nothing of it."""
    if ORCA is None or ORCA.poll() is not None:
        return
    quiet, last = 0, orca_busy_time()
    end = time.time() + 1.5
    while quiet < 3 and time.time() < end:
        time.sleep(0.04)
        pump()
        now = orca_busy_time()
        quiet = quiet + 1 if now == last else 0
        last = now


def xdotool(*arguments):
    """Keys through XTest, once Orca is quiet. The listener's events are
    handled meanwhile: a screen reader's listener that does not answer
    holds up every key."""
    settle()
    sender = subprocess.Popen(["xdotool", *arguments])
    wait_for(lambda: sender.poll() is not None, "xdotool %s" % " ".join(arguments))
    check(sender.returncode == 0, "xdotool %s failed" % " ".join(arguments))


def press(*keys):
    xdotool("key", "--delay", "60", *keys)


def type_text(text):
    xdotool("type", "--delay", "60", text)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Kelumo":
            return app
    return None


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def focused():
    app = application()
    if app is None:
        return None
    for node in descendants(app):
        if node.get_state_set().contains(Atspi.StateType.FOCUSED):
            return node
    return None


def focused_name():
    node = focused()
    return node.get_name() if node is not None else None


def shown_texts():
    """The texts of the active screen, as its tree holds them."""
    app = application()
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window.get_state_set().contains(Atspi.StateType.SHOWING):
            return [c.get_name() for c in descendants(window) if c.get_role() in (Atspi.Role.LABEL, Atspi.Role.STATIC)]
    return []


def counter(prefix):
    texts = [t for t in shown_texts() if t.strip().startswith(prefix)]
    check(len(texts) == 1, "no single counter %r among %r" % (prefix, shown_texts()))
    return texts[0].split()[-1]


class Walk:
    def __init__(self, speech, listener):
        self.speech = speech
        self.listener = listener
        self.heard = []
        self.checked = []

    def note(self, what, words):
        self.heard.append((what, words))

    def checked_said(self, words):
        """A text the test heard Orca say, which Orca's log must have too."""
        self.checked.append(words.strip())

    def open(self, form):
        """From the menu, with the first entry focused: to the entry, Enter;
        Orca says the question with the control that has the focus."""
        wait_for(lambda: focused_name() in ENTRIES.values(), "a menu entry with the focus")
        self.move_to(ENTRIES[form], "Tab")
        self.speech.mark()
        press("Return")
        wait_for(lambda: (focused() is not None and focused_name() not in ENTRIES.values()
                          and focused().get_description()),
                 "a control of %s with the focus and the question" % form)
        question = focused().get_description()
        self.speech.wait(question, "the question when %s opens" % form)
        self.checked_said(question)
        wait_for(lambda: self.listener.telling(question), "the program to tell the question when %s opens" % form)
        settle()
        self.note("%s opens" % form, self.speech.new().strip())
        return question

    def verdict(self, form, expected, answer_keys):
        """Answers; Orca says the verdict and the grade once."""
        told = len(self.listener.telling(expected))
        self.speech.mark()
        press(*answer_keys)
        self.speech.wait(expected.strip(), "the verdict")
        wait_for(lambda: len(self.listener.telling(expected)) > told, "the program to tell screen readers the verdict")
        grade = wait_for(lambda: self.grade_after(expected), "the grade to be said after %r" % expected)
        self.checked_said(expected)
        self.checked_said(grade)
        said = self.speech.new()
        check(said.count(expected.strip()) == 1, "the verdict was said %d times: %r" %
              (said.count(expected.strip()), said))
        check(len(self.listener.telling(expected)) == told + 1, "the program told the verdict %d times"
              % (len(self.listener.telling(expected)) - told))
        self.note("%s answered" % form, said.strip())
        self.speech.mark()

    def grade_after(self, expected):
        said = self.speech.new()
        at = said.find(expected.strip())
        rest = said[at + len(expected.strip()):]
        for text in shown_texts():
            word = text.strip()
            if word and not re.search(r"[0-9:]", word) and word in rest:
                return word
        return None

    def next_question(self, form, before):
        wait_for(lambda: focused() is not None and focused().get_description() not in ("", before),
                 "the next question after the pause", 6)
        question = focused().get_description()
        self.speech.wait(question, "the next question after the pause")
        self.checked_said(question)
        self.note("%s, after the pause" % form, self.speech.new().strip())
        return question

    def move_to(self, name, key):
        """Moves the focus with the key until the control named has it, each
        step said by Orca."""
        for _ in range(5):
            if focused_name() == name:
                return
            before = focused_name()
            self.speech.mark()
            press(key)
            reached = wait_for(lambda: focused_name() != before and focused_name(), "%s to move the focus" % key)
            self.speech.wait(reached, "the control %s reached" % key)
        check(focused_name() == name, "%s never reached %s" % (key, name))

    def home(self):
        self.move_to(HOME, "Tab")
        self.speech.mark()
        press("Return")
        entry = wait_for(lambda: focused_name() in ENTRIES.values() and focused_name(), "a menu entry with the focus")
        self.speech.wait(entry, "the menu again")


def main():
    env = dict(os.environ)
    locale = os.environ.get("KELUMO_ORCA_LOCALE")
    if locale:
        made = os.path.join(work, "locale")
        os.makedirs(made, exist_ok=True)
        subprocess.run(["localedef", "-i", locale, "-f", "UTF-8", os.path.join(made, locale + ".UTF-8")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env.update(LOCPATH=made, LANG=locale + ".UTF-8", LANGUAGE=locale.split("_")[0])
    else:
        env.update(LANG="C.UTF-8", LANGUAGE="en")
    # In a locale of UTF-8, which its output module writes the texts in; on
    # the socket Orca is told of (SPEECHD_ADDRESS), with its pid file beside it
    socket = os.environ["SPEECHD_ADDRESS"].split(":", 1)[1]
    speech_server = subprocess.Popen(
        ["speech-dispatcher", "-s", "-t", "0", "-C", os.path.join(work, "config", "speech-dispatcher"),
         "-L", work, "-l", "5", "-c", "unix_socket", "-S", socket, "-P", os.path.join(work, "speech-dispatcher.pid")],
        env=dict(env, LC_ALL="C.UTF-8"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    STARTED.append(speech_server)
    global ORCA
    # Orca's own check for another Orca asks the pgrep in WORK/bin first.
    orca_env = dict(env, PATH=os.path.join(work, "bin") + os.pathsep + env["PATH"])
    orca = ORCA = subprocess.Popen(
        ["orca", "-u", os.path.join(work, "orca"), "--debug-file", os.path.join(work, "orca.log")],
        env=orca_env, stdout=open(os.path.join(work, "orca.out"), "w"),
        stderr=open(os.path.join(work, "orca.err"), "w"))
    STARTED.append(orca)
    speech = Speech()
    wait_for(lambda: speech.text().strip() or orca.poll() is not None, "Orca's first words", 30)
    if orca.poll() is not None:
        with open(os.path.join(work, "orca.out"), encoding="utf-8", errors="replace") as f:
            said = f.read().strip()
        raise Failure("Orca ended with status %d before it said a word: %s" % (orca.returncode, said))
    Atspi.init()
    listener = Listener()
    speech.mark()
    kelumo = subprocess.Popen(program, stderr=open(os.path.join(work, "kelumo.err"), "w"))
    STARTED.append(kelumo)
    walk = Walk(speech, listener)
    results = []
    try:
        wait_for(lambda: application() is not None, "the program on the accessibility bus", 20)
        speech.wait(ENTRIES["Form2"], "the menu's first entry", 20)
        walk.note("the menu", speech.new().strip())

        # The typed answer: right, Enter again at once (the same verdict
        # twice), then wrong after the pause.
        question = walk.open("Form2")
        right = product_text(*last_equation(question)[:2])
        speech.mark()
        type_text(right)
        walk.verdict("Form2", RIGHT, ["Return"])
        check(counter("عدد الاجابات الصحيحة") == "1", "the first Enter did not count")
        walk.verdict("Form2", RIGHT, ["Return"])
        check(counter("عدد الاجابات الصحيحة") == "2",
              "the second Enter did not count: the right answers read %s" % counter("عدد الاجابات الصحيحة"))
        question = walk.next_question("Form2", question)
        right = product_text(*last_equation(question)[:2])
        wrong = "0" if right != "0" else "1"
        type_text(wrong)
        walk.verdict("Form2", WRONG + right, ["Return"])
        check(counter("عدد الاجابات الخاطئة") == "1", "the wrong answer did not count")
        walk.home()
        results.append("Form2: two right answers by Enter each counted and said, a wrong one with its product")

        # The product choice: the button that offers the product, Enter.
        question = walk.open("Form4")
        right = product_text(*last_equation(question)[:2])
        walk.move_to(right, "Left")
        walk.verdict("Form4", RIGHT, ["Return"])
        walk.next_question("Form4", question)
        walk.home()
        results.append("Form4: the right button by the arrows and Enter")

        # True or false: the statement judged, Space on the label.
        question = walk.open("Form3")
        x, y, z = last_equation(question)
        truth = decimal.Decimal(x) * decimal.Decimal(y) == decimal.Decimal(z or "0")
        target = TRUE if truth else FALSE
        walk.move_to(target, "Tab")
        walk.verdict("Form3", RIGHT, ["space"])
        walk.next_question("Form3", question)
        results.append("Form3: the statement judged with Space")

        press("Escape")
        check(kelumo.wait(timeout=10) == 0, "the program did not end with status 0 after Esc")
    finally:
        # Orca writes the rest of its log as it ends.
        end_what_was_started()

    with open(os.path.join(work, "orca.log"), encoding="utf-8", errors="replace") as f:
        log = f.read()
    failures = [line for line in log.splitlines() if any(marker in line for marker in FAILED)]
    check(not failures, "Orca failed on what it was told: %s" % failures[:5])
    outputs = re.findall(r"SPEECH OUTPUT: '(.*?)'", log, re.S)
    if outputs:
        # the texts checked; the module's own words for single characters
        # (the keys Orca echoes) are not always the characters (Debian 13)
        said = "\n".join(outputs)
        for words in walk.checked:
            check(words in said, "Orca's log does not have %r, which the output module wrote" % words)
    feedback_shown = [e for e in listener.events if e[0].startswith("object:children-changed:add")
                      and (RIGHT in str(e[4]) or WRONG.strip() in str(e[4]))]
    check(feedback_shown, "the feedback line was never added to its screen's tree: %s" % listener.events[-20:])
    told = [e for e in listener.events if e[0] == "object:announcement"
            or (e[0] == "object:state-changed:showing" and e[2] == "notification")]
    check(told, "no announcement and no notification reached the listener")

    for what, words in walk.heard:
        print("%s: %s" % (what, " | ".join(line.strip() for line in words.splitlines() if line.strip())))
    print("how the program told it: %s" % sorted({(e[0], e[2]) for e in told}))
    print("; ".join(results))


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("screen reader: %s" % failure, file=sys.stderr)
        try:
            with open(os.path.join(work, "orca.log"), encoding="utf-8", errors="replace") as f:
                print("The end of Orca's log:\n" + "".join(f.readlines()[-60:]), file=sys.stderr)
        except FileNotFoundError:
            pass
        print("Orca said:\n" + (Speech().text() or "nothing"), file=sys.stderr)
        sys.exit(1)
