"""The browsers the web build is tried in, each driven from outside by a
driver made for it: Chromium (headless) through chromedriver and WebKitGTK
through WebKitWebDriver, both with Debian's selenium; Firefox ESR over
WebDriver BiDi through puppeteer-core (firefox.mjs beside this file, with
the packages that tools/web/drivers.sh installs). Firefox and WebKitGTK run
on a private Xvfb of their own, with Mesa's software GL for WebGL.

Each engine is a class with one page of exactly 1024x768 CSS pixels at
device scale 1 and the same methods:

    navigate(url)                 returns once the page has loaded (its load
                                  event; the program itself comes later)
    evaluate(expression)          a JavaScript expression's JSON value, its
                                  promise awaited
    wait_for(expression, timeout, what)
    screenshot()                  the viewport, a PIL RGB image
    click(x, y), tap(x, y)        a mouse click, a touch, at viewport places
                                  (touches: whether tap makes touch events)
    type_text(text)               one key press for each character
    press(key, modifiers=())      any W3C key ("Tab", "a", "Enter"), with
                                  modifiers held ("Shift", "Control", ...)
    enter(), escape()
    close()

and a name. Firefox and WebKitGTK also have accessible(role, name=None),
the ids of the elements their accessibility tree has in a role. Chromium
has cdp(method, params), its DevTools protocol,
for what WebDriver does not do (touch emulation, text that an on-screen
keyboard or an input method inserts, CPU throttling)."""

import base64
import glob
import hashlib
import io
import json
import os
import queue
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

from PIL import Image

WIDTH, HEIGHT = 1024, 768
HERE = os.path.dirname(os.path.abspath(__file__))


class Failure(Exception):
    pass


# W3C WebDriver's code points for the keys that are not characters. Enter is
# the main one (U+E006), not the keypad's (U+E007).
KEYS = {
    "Cancel": "\ue001", "Help": "\ue002", "Backspace": "\ue003", "Tab": "\ue004", "Clear": "\ue005",
    "Enter": "\ue006", "Shift": "\ue008", "Control": "\ue009", "Alt": "\ue00a", "Pause": "\ue00b",
    "Escape": "\ue00c", "PageUp": "\ue00e", "PageDown": "\ue00f", "End": "\ue010", "Home": "\ue011",
    "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015",
    "Insert": "\ue016", "Delete": "\ue017", "Meta": "\ue03d",
    **{"F%d" % n: chr(0xE031 + n - 1) for n in range(1, 13)},
}


def key_point(key):
    """The code point WebDriver takes for a key: a character stands for itself."""
    if len(key) == 1:
        return key
    if key not in KEYS:
        raise Failure("no such key: %r" % key)
    return KEYS[key]


def tail(path, lines=20):
    """The end of a log, for a failure's message: the engine's folder, the
    log's too, goes at close."""
    try:
        with open(path, errors="replace") as log:
            return "".join(log.readlines()[-lines:]).rstrip() or "(empty)"
    except OSError:
        return "(no log)"


def png(data):
    return Image.open(io.BytesIO(data)).convert("RGB")


class XServer:
    """A private Xvfb on a display it picks free, with -noreset (as
    tools/lib/xvfb.sh starts it): without it the server resets when its last
    client leaves, and a browser that connects meanwhile is refused."""

    def __init__(self, folder, screen="1280x1024x24", wait=30):
        read, write = os.pipe()
        self.log = open(os.path.join(folder, "xvfb.log"), "w")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        os.close(write)
        number = b""
        deadline = time.monotonic() + wait
        try:
            # The server writes its number once it takes connections.
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(read, 16) if ready else b""
                if not chunk:
                    self.close()
                    raise Failure("Xvfb named no display in %d s; its log:\n%s" % (wait, tail(self.log.name)))
                number += chunk
        finally:
            os.close(read)
        self.display = ":" + number.decode().strip()
        probe = socket.socket(socket.AF_UNIX)
        try:
            probe.connect("/tmp/.X11-unix/X" + self.display[1:])
        except OSError as error:
            self.close()
            raise Failure("Xvfb on %s takes no connection: %s" % (self.display, error))
        finally:
            probe.close()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def group_members(group):
    """The live processes of a process group (zombies, which the machine's
    first process may be slow to reap, left out)."""
    members = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    # pid (comm) state ppid pgrp ...: comm may hold spaces.
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[0] != "Z" and int(fields[2]) == group:
                members.append(int(entry))
    return members


def end_group(process, wait=10):
    """Ends the process group of PROCESS, started in a session of its own:
    the driver and whatever it started that is still there. Returns once the
    group is gone, or what is left of it has been killed."""
    for number in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, number)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            process.poll()
            if not group_members(process.pid):
                return
            time.sleep(0.05)


def environment(folder, **more):
    """The driver's environment: its temporary files, caches and settings in
    the engine's folder, not the user's."""
    env = dict(os.environ, TMPDIR=folder, XDG_CACHE_HOME=os.path.join(folder, "cache"),
               XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_DATA_HOME=os.path.join(folder, "data"),
               **more)
    env.pop("WAYLAND_DISPLAY", None)
    return env


class Engine:
    name = "?"
    version = ""
    # Whether tap() makes touch events.
    touches = True

    def __init__(self, *args, **options):
        # Profiles, logs and whatever the browser writes stay here, and go
        # at close.
        self.folder = tempfile.mkdtemp(prefix="kelumo-%s-" % self.name.lower())
        self.closers = [lambda: shutil.rmtree(self.folder, ignore_errors=True)]
        try:
            self.open(*args, **options)
            self.check_viewport()
        except BaseException:
            self.close()
            raise

    def closing(self, closer):
        """CLOSER runs at close, before those given earlier."""
        self.closers.insert(0, closer)

    def close(self):
        closers, self.closers = self.closers, []
        for closer in closers:
            try:
                closer()
            except Exception:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # The device pixel ratio the page is made at (Chromium may take another).
    scale = 1

    def check_viewport(self):
        """Fails, saying what it got, unless the page is 1024x768 CSS px at
        the engine's device scale (1 unless asked): the black box looks at
        pixels at fixed places."""
        width, height, ratio = self.evaluate("[innerWidth, innerHeight, devicePixelRatio]")
        if (width, height, ratio) != (WIDTH, HEIGHT, self.scale):
            raise Failure("%s: the page is %sx%s CSS px at device scale %s, not %dx%d at %g"
                          % (self.name, width, height, ratio, WIDTH, HEIGHT, self.scale))

    def wait_for(self, expression, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.02)
        raise Failure("%s: not within %.1f s" % (what, timeout))

    def type_text(self, text):
        for char in text:
            self.press(char)

    def enter(self):
        self.press("Enter")

    def escape(self):
        self.press("Escape")


def program(name, package):
    path = shutil.which(name)
    if not path:
        raise Failure("no %s found (Debian package %s)" % (name, package))
    return path


class SeleniumEngine(Engine):
    """An engine driven through its WebDriver server by selenium."""

    def service_options(self, **more):
        """What a selenium Service takes: its log in the engine's folder, the
        driver in a session of its own, so that close ends all it started."""
        return dict(log_path=os.path.join(self.folder, "driver.log"), env=environment(self.folder, **more),
                    popen_kw={"start_new_session": True})

    def started(self, driver):
        self.driver = driver
        self.closing(driver.quit)
        self.version = driver.capabilities.get("browserVersion", "")
        # The window holds the page and the browser's own bars (headless
        # Chromium's too): it is made as much larger than the page as they
        # take.
        bars = self.evaluate("[outerWidth - innerWidth, outerHeight - innerHeight]")
        driver.set_window_rect(0, 0, WIDTH + bars[0], HEIGHT + bars[1])
        # WebKitGTK's page takes its new size a moment after the window.
        deadline = time.monotonic() + 5
        while self.evaluate("[innerWidth, innerHeight]") != [WIDTH, HEIGHT] and time.monotonic() < deadline:
            time.sleep(0.02)

    def evaluate(self, expression):
        from selenium.common.exceptions import WebDriverException
        # A returned promise is awaited (W3C WebDriver); the value comes as
        # JSON text, so that every engine gives the same Python value.
        script = "return Promise.resolve((%s\n)).then(value => JSON.stringify(value));" % expression
        try:
            text = self.driver.execute_script(script)
        except WebDriverException as error:
            raise Failure("%s: %s" % (expression, error.msg))
        return None if text is None else json.loads(text)

    def navigate(self, url):
        self.driver.get(url)

    def screenshot(self):
        return png(self.driver.get_screenshot_as_png())

    def pointer(self, kind, x, y):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        actions = ActionBuilder(self.driver, mouse=PointerInput(kind, kind), duration=0)
        actions.pointer_action.move_to_location(int(round(x)), int(round(y)))
        actions.pointer_action.pointer_down()
        actions.pointer_action.pointer_up()
        actions.perform()

    def click(self, x, y):
        from selenium.webdriver.common.actions import interaction
        self.pointer(interaction.POINTER_MOUSE, x, y)

    def tap(self, x, y):
        from selenium.webdriver.common.actions import interaction
        self.pointer(interaction.POINTER_TOUCH, x, y)

    def keys(self, keys, modifiers):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        actions = ActionBuilder(self.driver, duration=0)
        for point in modifiers:
            actions.key_action.key_down(point)
        for point in keys:
            actions.key_action.key_down(point).key_up(point)
        for point in reversed(modifiers):
            actions.key_action.key_up(point)
        actions.perform()

    def press(self, key, modifiers=()):
        self.keys([key_point(key)], [key_point(m) for m in modifiers])

    def type_text(self, text):
        # One sequence of actions for the whole text, a key press each.
        self.keys(list(text), [])


def chromium_command():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    raise Failure("no chromium found (Debian package chromium)")


class Chromium(SeleniumEngine):
    """Debian's Chromium, headless, through its chromedriver. EXTRA_FLAGS
    are Chromium's command line flags, e.g. --disable-webgl; SCALE the
    device pixel ratio."""

    name = "Chromium"

    def open(self, extra_flags=(), scale=1):
        from selenium import webdriver
        self.scale = scale
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = chromium_command()
        for flag in [
            "--headless=new",
            "--user-data-dir=" + os.path.join(self.folder, "profile"),
            # WebGL without a GPU: the software renderer.
            "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader",
            "--ignore-gpu-blocklist",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-default-apps",
            "--disable-extensions",
            "--no-first-run",
            "--no-default-browser-check",
            "--mute-audio",
            "--hide-scrollbars",
            "--window-size=%d,%d" % (WIDTH, HEIGHT),
            "--force-device-scale-factor=%g" % scale,
            "--disable-features=Translate",
            *(["--no-sandbox"] if os.geteuid() == 0 else []),
            *extra_flags,
        ]:
            options.add_argument(flag)
        service = Service(program("chromedriver", "chromium-driver"), **self.service_options())
        driver = webdriver.Chrome(service=service, options=options)
        self.closing(lambda: end_group(service.process))
        self.started(driver)

    def resize(self, width, height, mobile=False):
        """The page made WIDTHxHEIGHT CSS px, as a window or a tablet turned
        (MOBILE) makes it."""
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": self.scale, "mobile": mobile,
            "screenOrientation": {"type": "portraitPrimary" if height > width else "landscapePrimary",
                                  "angle": 0 if height > width else 90}})

    def cdp(self, method, params=None):
        """A command of Chromium's DevTools protocol, its result."""
        from selenium.common.exceptions import WebDriverException
        try:
            return self.driver.execute_cdp_cmd(method, params or {})
        except WebDriverException as error:
            raise Failure("%s: %s" % (method, error.msg))


class WebKitGTK(SeleniumEngine):
    """WebKitGTK, Safari's engine, in its MiniBrowser through WebKitWebDriver,
    on an X server of its own."""

    name = "WebKitGTK"
    # WebKitWebDriver makes a touch action mouse events.
    touches = False

    def open(self):
        from selenium.webdriver.remote.webdriver import WebDriver
        from selenium.webdriver.webkitgtk.options import Options
        from selenium.webdriver.webkitgtk.service import Service
        # WebKitWebDriver starts WebKitGTK's MiniBrowser, which Debian ships
        # in libwebkit2gtk-4.1-0, out of the PATH. It is the driver's own
        # choice: given a binary, even that one, the driver matches no
        # capabilities.
        if not glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser"):
            raise Failure("no MiniBrowser found (Debian package libwebkit2gtk-4.1-0)")
        x = XServer(self.folder)
        self.closing(x.close)
        service = Service(program("WebKitWebDriver", "webkit2gtk-driver"),
                          **self.service_options(DISPLAY=x.display))
        service.start()
        self.closing(lambda: end_group(service.process))
        # Its page loads as "normal", not "eager": after an eager load the
        # driver's next script waits out the page load timeout (2.50).
        self.started(WebDriver(command_executor=service.service_url, options=Options()))

    def resize(self, width, height):
        """The page made WIDTHxHEIGHT CSS px, through its window."""
        bars = self.evaluate("[outerWidth - innerWidth, outerHeight - innerHeight]")
        self.driver.set_window_rect(0, 0, width + bars[0], height + bars[1])

    def accessible(self, role, name=None):
        """The ids of the program's elements in the page (its container's)
        that WebKit's accessibility tree has in ROLE, with NAME if given
        (WebDriver's computed role and label of each)."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By
        found = []
        for element in self.driver.find_elements(By.CSS_SELECTOR, "#screen [id]"):
            try:
                if element.aria_role == role and (name is None or element.accessible_name == name):
                    found.append(element.get_attribute("id"))
            except WebDriverException:
                # Not in the tree.
                continue
        return found


def node_packages():
    """The folder that holds the node_modules of tools/web/package-lock.json:
    KELUMO_WEB_DRIVERS when set, otherwise the one tools/web/drivers.sh puts
    them in (and prints), keyed by the lock file's hash."""
    if os.environ.get("KELUMO_WEB_DRIVERS"):
        return os.environ["KELUMO_WEB_DRIVERS"]
    with open(os.path.join(HERE, "package-lock.json"), "rb") as lock:
        key = hashlib.sha256(lock.read()).hexdigest()[:16]
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "kelumo", "web-node", key)


class Firefox(Engine):
    """Debian's Firefox ESR over WebDriver BiDi, through puppeteer-core in
    firefox.mjs (JSON lines on its standard input and output), in a window
    on an X server of its own, as a pupil's Firefox draws."""

    name = "Firefox"

    def open(self):
        packages = node_packages()
        if not os.path.isdir(os.path.join(packages, "node_modules", "puppeteer-core")):
            raise Failure("no puppeteer-core in %s: tools/web/drivers.sh installs it" % packages)
        x = XServer(self.folder)
        self.closing(x.close)
        self.log = open(os.path.join(self.folder, "driver.log"), "w")
        self.closing(self.log.close)
        self.process = subprocess.Popen(
            [program("node", "nodejs"), os.path.join(HERE, "firefox.mjs"), packages,
             program("firefox-esr", "firefox-esr"), str(WIDTH), str(HEIGHT)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, start_new_session=True,
            env=environment(self.folder, DISPLAY=x.display, HOME=self.folder))
        self.closing(lambda: end_group(self.process))
        self.closing(self.end)
        self.replies = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()
        self.next_id = 0
        self.version = self.call("start", timeout=60).split("/")[-1]

    def read(self):
        for line in self.process.stdout:
            self.replies.put(json.loads(line))
        self.replies.put(None)

    def call(self, method, timeout=60, **params):
        self.next_id += 1
        try:
            self.process.stdin.write((json.dumps({"id": self.next_id, "method": method, "params": params})
                                      + "\n").encode())
            self.process.stdin.flush()
        except OSError:
            raise Failure("the Firefox driver has ended; its log:\n%s" % tail(self.log.name))
        try:
            reply = self.replies.get(timeout=timeout)
        except queue.Empty:
            raise Failure("%s: no answer from the Firefox driver in %d s" % (method, timeout))
        if reply is None:
            raise Failure("%s: the Firefox driver ended; its log:\n%s" % (method, tail(self.log.name)))
        if "error" in reply:
            raise Failure("%s: %s" % (method, reply["error"]))
        return reply.get("result")

    def end(self):
        """Firefox closed by the driver, which then ends."""
        if self.process.poll() is None:
            try:
                self.call("close", timeout=20)
            finally:
                self.process.stdin.close()
                self.process.wait(10)

    def evaluate(self, expression):
        text = self.call("evaluate", expression=expression)
        return None if text is None else json.loads(text)

    def navigate(self, url):
        self.call("navigate", url=url)

    def resize(self, width, height):
        """The page made WIDTHxHEIGHT CSS px."""
        self.call("viewport", width=width, height=height)

    def screenshot(self):
        return png(base64.b64decode(self.call("screenshot")))

    def click(self, x, y):
        self.call("click", x=x, y=y)

    def tap(self, x, y):
        self.call("tap", x=x, y=y)

    def press(self, key, modifiers=()):
        self.call("keys", keys=[key_point(key)], modifiers=[key_point(m) for m in modifiers])

    def type_text(self, text):
        self.call("keys", keys=list(text), modifiers=[])

    def accessible(self, role, name=None):
        """The ids of the elements that Firefox's accessibility tree has in
        ROLE, with NAME if given (WebDriver BiDi's accessibility locator)."""
        return self.call("accessible", role=role, **({} if name is None else {"name": name}))


ENGINES = {engine.name: engine for engine in (Chromium, Firefox, WebKitGTK)}
