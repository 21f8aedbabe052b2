"""What assistive technology finds of the program in the browser's
accessibility tree. In Chromium, the whole tree over the DevTools protocol
(Accessibility.getFullAXTree): the screen's texts, buttons and answer box in
it, the lines said in the page's live regions, and presses given through it
as a screen reader gives them (a click on the node's element). In Firefox
and WebKitGTK, the nodes their drivers find in theirs (engine_tree)."""

import time

from browsers import Failure
from texts import check


# The word a screen reader is given before each decimal point, so that the
# voice says the point ("1.5" is read "1 فاصلة .5").
POINT_WORD = "فاصلة"


def bare(text):
    """A text as it is shown, without its blanks: the tree reads numbers
    apart from the words they touch, says the word for each decimal point,
    and HTML runs blanks together."""
    return "".join((text or "").split()).replace(POINT_WORD + ".", ".")


# The controls of each screen that the tree has as buttons: the clickable
# labels and the push buttons.
PRESSABLE = {"Form5": ("Label2", "Label3", "Label4", "Label7"), "Form2": ("Label7",),
             "Form4": ("Command1", "Command2", "Command3", "Label7")}
# Each screen's controls in reading order: the question, the controls that
# answer, the feedback and the counters, home (or the exit) last.
READING = {"Form5": ("Label1", "Label2", "Label3", "Label4", "Label7"),
           "Form2": ("Label1", "Label2", "Text1", "Label3", "Label4", "Label5", "Label6", "Label9", "Label7"),
           "Form4": ("Label1", "Label2", "Command1", "Command2", "Command3", "Label3", "Label4", "Label5", "Label6",
                     "Label9", "Label7")}
BOX = "ناتج الضرب"


class Node:
    def __init__(self, raw):
        self.role = raw.get("role", {}).get("value")
        self.name = raw.get("name", {}).get("value", "")
        self.description = raw.get("description", {}).get("value", "")
        self.dom = raw.get("backendDOMNodeId")
        self.id = raw.get("nodeId")
        self.ignored = raw.get("ignored", False)
        self.children = raw.get("childIds", [])
        self.properties = {p["name"]: p["value"] for p in raw.get("properties", [])}


class AccessibilityTree:
    def __init__(self, session):
        self.session = session
        self.browser = session.browser
        self.browser.cdp("Accessibility.enable")
        self.last_region = None

    def nodes(self):
        return [Node(n) for n in self.browser.cdp("Accessibility.getFullAXTree")["nodes"]]

    def of(self, nodes, role):
        return [n for n in nodes if n.role == role and not n.ignored]

    def outside_said(self, nodes):
        """The nodes outside the live regions."""
        by_id = {n.id: n for n in nodes}
        said = set()
        pending = [n.id for n in self.of(nodes, "status")]
        while pending:
            node = by_id.get(pending.pop())
            if node and node.id not in said:
                said.add(node.id)
                pending.extend(node.children)
        return [n for n in nodes if n.id not in said]

    def outline(self, nodes):
        """The tree in its order, a line a node with its role, name and
        description, indented by its depth; without the nodes that only
        hold others or the runs of a text, and without a button's text."""
        by_id = {n.id: n for n in nodes}
        lines = []

        def walk(node, depth):
            shown = not node.ignored and node.role not in ("generic", "paragraph", "InlineTextBox", "none")
            if shown:
                lines.append("  " * depth + " | ".join(filter(None, (node.role, node.name, node.description))))
            if node.role == "button":
                return
            for child in node.children:
                if child in by_id:
                    walk(by_id[child], depth + 1 if shown else depth)
        for root in nodes[:1]:
            walk(root, 0)
        return lines

    def wait(self, condition, what, timeout=3):
        deadline = time.monotonic() + timeout
        while True:
            nodes = self.nodes()
            if condition(nodes):
                return nodes
            if time.monotonic() > deadline:
                raise Failure("the accessibility tree: %s; it holds %s" % (what, self.outline(nodes)))
            time.sleep(0.05)

    def reading(self, nodes, screen):
        """The nodes of the screen's tool bar in the tree's order, each as
        its name or text without blanks."""
        by_id = {n.id: n for n in nodes}

        def text(node):
            if node.role in ("button", "textbox") or node.name and node.role == "StaticText":
                return bare(node.name)
            return "".join(text(by_id[c]) for c in node.children if c in by_id)
        return [t for t in (text(by_id[c]) for c in screen.children if c in by_id) if t]

    def shows(self, screen, nodes):
        """The tree holds the one visible screen: a tool bar named by its
        title, each shown text as static text, each clickable label and
        button as a button named by its caption, in reading order, the answer
        box among them; nothing of a hidden screen or a hidden control."""
        texts = {name: bare(text) for name, text in self.session.texts(screen).items() if text}
        groups = self.of(nodes, "toolbar")
        check(len(groups) == 1, "%s: the tree holds the tool bars %s, not the one screen's"
              % (screen, [g.name for g in groups]))
        order = [bare(BOX) if name == "Text1" else texts[name] for name in READING[screen]
                 if name in texts or name == "Text1"]
        check(self.reading(nodes, groups[0]) == order, "%s: the tree's order %s, not the reading order %s"
              % (screen, self.reading(nodes, groups[0]), order))
        buttons = sorted(bare(n.name) for n in self.of(nodes, "button"))
        captions = sorted(texts[name] for name in PRESSABLE[screen])
        check(buttons == captions, "%s: buttons named %s, not by the captions %s" % (screen, buttons, captions))
        static = sorted(bare(n.name) for n in self.of(self.outside_said(nodes), "StaticText") if bare(n.name))
        shown = sorted(text for name, text in texts.items() if name.startswith(("Label", "Command")))
        check(static == shown, "%s: the static texts %s, not the shown texts %s" % (screen, static, shown))

    def button(self, nodes, caption):
        found = [n for n in self.of(nodes, "button") if bare(n.name) == bare(caption)]
        check(len(found) == 1, "the tree has %d buttons named %r: %s" % (len(found), caption, self.outline(nodes)))
        return found[0]

    def press(self, nodes, caption):
        """The button named CAPTION pressed through the tree: its element
        clicked, as a screen reader's press clicks it."""
        node = self.button(nodes, caption)
        target = self.browser.cdp("DOM.resolveNode", {"backendNodeId": node.dom})["object"]
        self.browser.cdp("Runtime.callFunctionOn", {"objectId": target["objectId"],
                                                    "functionDeclaration": "function () { this.click(); }"})

    def said(self):
        """The texts of the page's polite live regions, in the page's order."""
        nodes = self.nodes()
        regions = [n for n in self.of(nodes, "status") if n.properties.get("live", {}).get("value") == "polite"]
        check(len(regions) == 2, "the tree holds %d polite status regions, not two" % len(regions))
        return self.browser.evaluate("Array.from(document.querySelectorAll('[role=status][aria-live=polite]'),"
                                     " (region) => region.textContent)")

    def wait_said(self, line, what, timeout=3):
        """LINE is what the live regions hold: in one, the other empty; in
        the other region than the line before it, so that the same line
        twice is new text twice."""
        deadline = time.monotonic() + timeout
        while True:
            said = self.said()
            if sorted(bare(s) for s in said) == sorted(["", bare(line)]):
                region = [bare(s) for s in said].index(bare(line))
                check(region != self.last_region, "%s: said in the region of the line before it" % what)
                self.last_region = region
                return said
            if time.monotonic() > deadline:
                raise Failure("%s: the live regions hold %r, not %r" % (what, said, line))
            time.sleep(0.05)

    def active_descendant(self, nodes):
        """The node of the canvas's active descendant, while the canvas has
        the focus; None otherwise."""
        canvas = [n for n in nodes
                  if n.properties.get("focused", {}).get("value") and "activedescendant" in n.properties]
        if len(canvas) != 1:
            return None
        related = canvas[0].properties.get("activedescendant", {}).get("relatedNodes", [])
        return [r["backendDOMNodeId"] for r in related]

    def menu(self):
        """The menu in the tree; Qt's focused entry is the canvas's active
        descendant. The focus given to another entry's node moves Qt's
        focus there and leaves the page's on the canvas. Then the decimal
        point exercise opened through the tree."""
        nodes = self.wait(lambda nodes: self.of(nodes, "button"), "no button on the menu")
        self.shows("Form5", nodes)
        texts = self.session.texts("Form5")
        focused = self.session.visible()["focus"]
        check(self.active_descendant(nodes) == [self.button(nodes, texts[focused]).dom],
              "the canvas's active descendant is not the node of the focused %s" % focused)
        other = "Label4" if focused != "Label4" else "Label3"
        self.browser.cdp("DOM.focus", {"backendNodeId": self.button(nodes, texts[other]).dom})
        self.wait(lambda nodes: self.active_descendant(nodes) == [self.button(nodes, texts[other]).dom],
                  "the focus given to the node of %s is not the canvas's active descendant" % other)
        check(self.session.visible()["focus"] == other,
              "the focus given to the node of %s left Qt's on %s" % (other, self.session.visible()["focus"]))
        check(self.browser.evaluate("document.activeElement.tagName") == "CANVAS",
              "the focus given to a node of the tree left the page's on it")
        self.press(nodes, texts["Label2"])
        return self.outline(nodes)

    def exercise(self):
        """The decimal point exercise in the tree: its texts, the answer box
        a focused text field named by its name, described by nothing (the
        question is said once, when the screen shows), nothing of the menu
        or of the hidden feedback line."""
        nodes = self.wait(lambda nodes: any(n.properties.get("focused", {}).get("value")
                                            for n in self.of(nodes, "textbox")), "no focused text field")
        self.shows("Form2", nodes)
        boxes = self.of(nodes, "textbox")
        check([(b.name, b.description, b.properties.get("focused", {}).get("value")) for b in boxes]
              == [(BOX, "", True)], "the answer box in the tree: %s" % [(b.name, b.description) for b in boxes])
        return self.outline(nodes)

    def choice(self):
        """The product choice exercise in the tree: its three buttons named
        by the products they offer, described by nothing."""
        texts = self.session.texts("Form4")
        offers = sorted(bare(texts[name]) for name in ("Command1", "Command2", "Command3"))
        nodes = self.wait(lambda nodes: sorted(bare(n.name) for n in self.of(nodes, "button")
                                               if not n.description and bare(n.name) in offers) == offers,
                          "no three buttons %s described by nothing" % offers)
        self.shows("Form4", nodes)

    def home(self):
        """The home label pressed through the tree."""
        self.press(self.nodes(), self.session.texts("Form2")["Label7"])


def engine_tree(session):
    """Firefox's or WebKit's accessibility tree, as their drivers search it
    (browsers.py, accessible()): on the menu its four entries' nodes are its
    buttons; the exercise opened by a press on a node; in it the page's field
    is the one text field named by the box's name; home by a press on a
    node."""
    browser = session.browser
    session.wait_active("Form5")
    entries = ["kelumo-Form5-" + name for name in PRESSABLE["Form5"]]
    found = None
    deadline = time.monotonic() + 3
    while found != entries and time.monotonic() < deadline:
        found = sorted(browser.accessible("button"))
    check(found == entries, "%s's tree has the buttons %s on the menu, not %s" % (browser.name, found, entries))
    browser.evaluate("document.getElementById('kelumo-Form5-Label2').click()")
    session.wait_screen("Form2")
    boxes = browser.accessible("textbox", "ناتج الضرب")
    check(boxes == ["kelumo-field"], "%s's tree has the answer boxes %s, not the page's field" % (browser.name, boxes))
    browser.evaluate("document.getElementById('kelumo-Form2-Label7').click()")
    session.wait_screen("Form5")
    return ("in %s's accessibility tree the menu's entries as buttons and the answer box, pressed through it"
            % browser.name)
