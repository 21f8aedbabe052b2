"""The drill by keyboard alone, with Orca speaking: what the pupil hears.

Started by screen-reader.sh on the test's own display and session bus,
with its folder (WORK) and the program. Starts speech-dispatcher, whose
output module writes every utterance to WORK/spoken.txt, and Orca, waits for
Orca's first words, then starts the program and goes through it with keys
sent through the X server's XTest extension (xdotool), as a pupil's hand
would: one answer or more in each exercise, home, and Esc. Beside Orca, an
AT-SPI listener of this script's own records what the program tells screen
readers, and listens to the keys as a screen reader does.

For each exercise it checks what Orca said: the question once when the
screen opens and once each time it is returned to from the menu, with the
focus on the screen's answer control; back at the menu, the focus on the
entry just left; the verdict (with the product when it was wrong) and the
grade once for each answer, also the same verdict twice in a row; the next
question after the pause, in the product choice with its three products;
the counters and the grade on F2; that Orca failed on nothing; and that
repeated Enters each counted, with a screen reader's key listeners
registered. What reaches the voice is the speech server's output module's
text, after the server's own symbol rules: every number said in it keeps its
decimal point, and the voice (espeak-ng, in Orca's language) says it.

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
# The word the program says before a number's decimal point, and a number
# whose point would be lost on the way to the voice: digits, a point,
# digits, with at most a blank between (the speech server's symbol rules
# make "1.5" "1 .5", which the Arabic voice says as "1 5")
POINT = "فاصلة"
POINT_LOST = re.compile(r"\d\s?[.\u066b]\s?\d")
# espeak-ng's phonemes for the point: the Arabic voice's for the word, the
# English voice's for the dot after it
POINT_PHONEMES = {"ar": re.compile(r"f\W*a:s\[il"), "en": re.compile(r"d0t|pOInt")}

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


def shown(spoken):
    """A text the program had said, as the screen shows it."""
    return re.sub(r"(?<=\d)\s+%s\s+\.?(?=\d)" % POINT, ".", spoken)


def last_equation(text):
    found = re.findall(r"([0-9.]+)×([0-9.]+)=([0-9.]*)", shown(text))
    check(found, "no equation in %r" % text)
    return found[-1]


def words(text):
    """The words of a text as said, the decimal point's aside: a text said
    with its points lost is the same text said (check_points finds them)."""
    return [word for word in re.findall(r"\w+", text) if word != POINT]


def voiced_at(expected, heard, start):
    """Where the words expected were next given to the voice, from start: the
    end of their first run in heard, whose words are theirs in their order
    with at most three of the speech server's own between (its words for
    the symbols: ×, =, :)."""
    for i in range(start, len(heard)):
        if heard[i] != expected[0]:
            continue
        at = i + 1
        for word in expected[1:]:
            window = heard[at:at + 4]
            if word not in window:
                break
            at += window.index(word) + 1
        else:
            return at
    return None


def voiced(text, spoken):
    """The times the voice was given the text."""
    expected, heard = words(text), words(spoken)
    count, at = 0, 0
    while expected and (at := voiced_at(expected, heard, at)) is not None:
        count += 1
    return count


def voiced_in_order(texts, spoken):
    """Whether the voice was given the texts one after another."""
    heard, at = words(spoken), 0
    for text in texts:
        at = voiced_at(words(text), heard, at) if words(text) else at
        if at is None:
            return False
    return True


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

    def wait(self, text, what, seconds=10):
        wait_for(lambda: voiced(text, self.new()), "Orca to say %s (%r); it said %r" % (what, text, self.new()),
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
        return [line for line in self.told() if words.strip() in line]

    def told(self, since=0):
        """The lines the program told screen readers, since the event given."""
        return [str(e[4]) if e[0] == "object:announcement" else e[3] for e in self.events[since:]
                if e[0] == "object:announcement"
                or (e[0] == "object:state-changed:showing" and e[1] == 1 and e[2] == "notification")]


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


def shown_window():
    app = application()
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window.get_state_set().contains(Atspi.StateType.SHOWING):
            return window
    return None


def shown_texts():
    """The texts of the active screen, as its tree holds them."""
    window = shown_window()
    if window is None:
        return []
    return [c.get_name() for c in descendants(window) if c.get_role() in (Atspi.Role.LABEL, Atspi.Role.STATIC)]


def x_of(node):
    return node.get_extents(Atspi.CoordType.SCREEN).x


def products():
    """The product buttons of the active screen, right to left: Command1,
    Command2, Command3."""
    window = shown_window()
    buttons = [c for c in descendants(window) if c.get_role() == Atspi.Role.PUSH_BUTTON
               and re.search(r"\d", c.get_name())] if window else []
    return sorted(buttons, key=x_of, reverse=True)


def top_row():
    """The texts of the active screen's top row, right to left: the right
    answers, the wrong answers, the questions, the grade."""
    window = shown_window()
    labels = [c for c in descendants(window) if c.get_role() in (Atspi.Role.LABEL, Atspi.Role.STATIC)]
    top = min(c.get_extents(Atspi.CoordType.SCREEN).y for c in labels)
    row = [c for c in labels if c.get_extents(Atspi.CoordType.SCREEN).y == top]
    return [c.get_name() for c in sorted(row, key=x_of, reverse=True)]


def counter(prefix):
    texts = [t for t in shown_texts() if t.strip().startswith(prefix)]
    check(len(texts) == 1, "no single counter %r among %r" % (prefix, shown_texts()))
    return texts[0].split()[-1]


def spoken_number(number):
    """A number as the program has it said."""
    return re.sub(r"(?<=\d)\.(?=\d)", " %s ." % POINT, number)


def on_answer_control(form):
    """Whether the focus is on the control the screen's answer goes to: the
    box, the right-hand product button, the true label."""
    node = focused()
    if node is None:
        return False
    if form == "Form2":
        return node.get_role() in (Atspi.Role.TEXT, Atspi.Role.ENTRY)
    if form == "Form4":
        buttons = products()
        return bool(buttons) and node.get_role() == Atspi.Role.PUSH_BUTTON and x_of(node) == x_of(buttons[0])
    return node.get_name() == TRUE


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

    def said_once(self, text, what, told):
        """Waits until Orca has said the text the program told, then until
        Orca is quiet: it was said, and told, once."""
        self.speech.wait(text, what)
        settle()
        settle()
        said = self.speech.new()
        check(voiced(text, said) == 1, "%s was said %d times: %r" % (what, voiced(text, said), said))
        times = self.listener.told(told).count(text)
        check(times == 1, "the program told %s %d times: %r" % (what, times, self.listener.told(told)))
        self.checked_said(text)
        return said

    def question_told(self, told, what, seconds=10):
        return wait_for(lambda: next((line for line in self.listener.told(told) if "×" in line), None),
                        "the program to tell the question %s" % what, seconds)

    def open(self, form, again=False):
        """From the menu: to the entry, Enter. The focus goes to the answer
        control, and Orca says the question once."""
        what = "when %s %s" % (form, "is returned to" if again else "opens")
        wait_for(lambda: focused_name() in ENTRIES.values(), "a menu entry with the focus")
        self.move_to(ENTRIES[form], "Tab")
        self.speech.mark()
        told = len(self.listener.events)
        press("Return")
        wait_for(lambda: on_answer_control(form), "the focus on the answer control %s (it is on %r)"
                 % (what, focused_name()))
        question = self.question_told(told, what)
        said = self.said_once(question, "the question %s" % what, told)
        check(on_answer_control(form), "the focus left the answer control %s: it is on %r" % (what, focused_name()))
        self.note("%s %s" % (form, "again" if again else "opens"), said.strip())
        return question

    def verdict(self, form, expected, answer_keys):
        """Answers; Orca says the verdict and the grade once."""
        told = len(self.listener.events)
        self.speech.mark()
        press(*answer_keys)
        wait_for(lambda: any(voiced(expected, line) for line in self.listener.told(told)),
                 "the program to tell screen readers the verdict %r" % expected)
        line = next(line for line in self.listener.told(told) if voiced(expected, line))
        grade = top_row()[-1]
        wait_for(lambda: voiced_in_order([expected, grade], self.speech.new()),
                 "Orca to say the verdict %r and the grade %r; it said %r" % (expected, grade, self.speech.new()))
        said = self.said_once(line, "the verdict", told)
        self.note("%s answered" % form, said.strip())
        self.speech.mark()
        return told

    def next_question(self, form, told):
        """After the pause: the next question, in the product choice with
        its three products, right to left."""
        question = self.question_told(told, "after the pause", 6)
        self.speech.wait(question, "the next question after the pause")
        if form == "Form4":
            names = [button.get_name() for button in products()]
            wait_for(lambda: voiced_in_order([question.splitlines()[0]] + names, self.speech.new()),
                     "Orca to say the next question and then the products %r; it said %r" % (names, self.speech.new()))
            self.checked.extend(names)
        self.checked_said(question)
        settle()
        self.note("%s, after the pause" % form, self.speech.new().strip())
        return question

    def counters(self, form):
        """F2: Orca says the counters and the grade, in reading order, as
        one line."""
        row = top_row()
        told = len(self.listener.events)
        self.speech.mark()
        press("F2")
        wait_for(lambda: any(voiced_in_order(row, line) for line in self.listener.told(told)),
                 "the program to tell the counters and the grade %r on F2 in one line" % row)
        wait_for(lambda: voiced_in_order(row, self.speech.new()),
                 "Orca to say the counters and the grade %r on F2; it said %r" % (row, self.speech.new()))
        settle()
        self.checked.extend(row)
        self.note("%s, F2" % form, self.speech.new().strip())

    def move_to(self, name, key):
        """Moves the focus with the key until the control named has it, each
        step said by Orca."""
        for _ in range(5):
            if words(focused_name() or "") == words(name):
                return
            before = focused_name()
            self.speech.mark()
            press(key)
            reached = wait_for(lambda: focused_name() != before and focused_name(), "%s to move the focus" % key)
            self.speech.wait(reached, "the control %s reached" % key)
        check(words(focused_name() or "") == words(name), "%s never reached %s" % (key, name))

    def home(self, form):
        """Home from the exercise: the focus is on the menu's entry just left."""
        self.move_to(HOME, "Tab")
        self.speech.mark()
        press("Return")
        entry = wait_for(lambda: focused_name() in ENTRIES.values() and focused_name(), "a menu entry with the focus")
        check(entry == ENTRIES[form], "back at the menu the focus is on %r, not on the entry just left, %r"
              % (entry, ENTRIES[form]))
        self.speech.wait(entry, "the menu again")
        settle()
        self.note("home from %s" % form, self.speech.new().strip())


def check_points(spoken_lines, language):
    """Every number given to the voice keeps its decimal point, as the word
    and the dot after it, and espeak-ng, Debian's voice, says it."""
    lost = [line for line in spoken_lines if POINT_LOST.search(line)]
    check(not lost, "numbers whose point is lost on the way to the voice: %r" % lost[:5])
    voice = "ar" if language == "ar" else "en"
    for line in sorted({line for line in spoken_lines if POINT in line}):
        phonemes = subprocess.run(["espeak-ng", "-v", voice, "-x", "-q", line], capture_output=True, text=True,
                                  check=True).stdout
        said = len(POINT_PHONEMES[voice].findall(phonemes))
        check(said >= line.count(POINT), "espeak-ng's %s voice says %d points of %d in %r: %s"
              % (voice, said, line.count(POINT), line, phonemes.strip()))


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
        # twice), then wrong after the pause; the counters; home, and back.
        question = walk.open("Form2")
        right = product_text(*last_equation(question)[:2])
        speech.mark()
        type_text(right)
        walk.verdict("Form2", RIGHT, ["Return"])
        check(counter("عدد الاجابات الصحيحة") == "1", "the first Enter did not count")
        told = walk.verdict("Form2", RIGHT, ["Return"])
        check(counter("عدد الاجابات الصحيحة") == "2",
              "the second Enter did not count: the right answers read %s" % counter("عدد الاجابات الصحيحة"))
        question = walk.next_question("Form2", told)
        right = product_text(*last_equation(question)[:2])
        wrong = "0" if right != "0" else "1"
        type_text(wrong)
        walk.verdict("Form2", WRONG + spoken_number(right), ["Return"])
        check(counter("عدد الاجابات الخاطئة") == "1", "the wrong answer did not count")
        walk.counters("Form2")
        walk.home("Form2")
        walk.open("Form2", again=True)
        walk.home("Form2")
        results.append("Form2: two right answers by Enter each counted and said, a wrong one with its product, "
                       "the counters on F2, the question once on each opening")

        # The product choice: the button that offers the product, Enter.
        question = walk.open("Form4")
        right = product_text(*last_equation(question)[:2])
        walk.move_to(spoken_number(right), "Left")
        told = walk.verdict("Form4", RIGHT, ["Return"])
        walk.next_question("Form4", told)
        walk.home("Form4")
        results.append("Form4: the right button by the arrows and Enter, the new products after the pause")

        # True or false: the statement judged, Space on the label; home, and
        # back.
        question = walk.open("Form3")
        x, y, z = last_equation(question)
        truth = decimal.Decimal(x) * decimal.Decimal(y) == decimal.Decimal(z.rstrip(".") or "0")
        target = TRUE if truth else FALSE
        walk.move_to(target, "Tab")
        told = walk.verdict("Form3", RIGHT, ["space"])
        walk.next_question("Form3", told)
        walk.home("Form3")
        walk.open("Form3", again=True)
        results.append("Form3: the statement judged with Space, the question once on each opening")

        press("Escape")
        check(kelumo.wait(timeout=10) == 0, "the program did not end with status 0 after Esc")
    finally:
        # Orca writes the rest of its log as it ends.
        end_what_was_started()

    with open(os.path.join(work, "orca.log"), encoding="utf-8", errors="replace") as f:
        log = f.read()
    failures = [line for line in log.splitlines() if any(marker in line for marker in FAILED)]
    check(not failures, "Orca failed on what it was told: %s" % failures[:5])
    spoken_lines = Speech().text().splitlines()
    check_points(spoken_lines, (locale or "en").split("_")[0])
    outputs = re.findall(r"SPEECH OUTPUT: '(.*?)'", log, re.S)
    if outputs:
        # the texts checked; the module's own words for single characters
        # (the keys Orca echoes) are not always the characters (Debian 13)
        said = "\n".join(outputs)
        for words in walk.checked:
            check(voiced(words, said), "Orca's log does not have %r, which the output module wrote" % words)
    feedback_shown = [e for e in listener.events if e[0].startswith("object:children-changed:add")
                      and (RIGHT in str(e[4]) or WRONG.strip() in str(e[4]))]
    check(feedback_shown, "the feedback line was never added to its screen's tree: %s" % listener.events[-20:])
    told = [e for e in listener.events if e[0] == "object:announcement"
            or (e[0] == "object:state-changed:showing" and e[2] == "notification")]
    check(told, "no announcement and no notification reached the listener")

    for what, words in walk.heard:
        print("%s: %s" % (what, " | ".join(line.strip() for line in words.splitlines() if line.strip())))
    print("how the program told it: %s" % sorted({(e[0], e[2]) for e in told}))
    numbers = [line for line in spoken_lines if POINT in line]
    print("what reached the voice with a number's point (%d lines), the first: %r" % (len(numbers), numbers[:3]))
    braille = sorted(set(re.findall(r"BRAILLE LINE:\s*'([^']*\d[^']*)'", log)))
    print("Orca's braille lines with numbers: %s" % " | ".join(braille[:8]))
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
