"""The three browser engines the page is tried in, behind one small interface,
for the page's tests and its bench:

  chromium  Debian's chromium, headless, through chromium-driver (selenium);
  webkit    WebKitGTK's MiniBrowser, through WebKitWebDriver (selenium), on an
            Xvfb display of its own, since MiniBrowser has no headless mode;
  firefox   Firefox ESR, headless, through its built-in WebDriver BiDi agent
            over a websocket (Debian has no geckodriver).

    browser = engines.start("webkit", 1013, 657)
    browser.open("file:///.../torumika.html")
    browser.run("return document.title")
    browser.click_at(100, 200); browser.press(engines.TAB, engines.ENTER)
    browser.console_errors(); browser.quit()

Scripts are function bodies that may take arguments (arguments[0], ...) and
return a JSON-like value or a promise of one, which is awaited. Coordinates
and viewports are CSS pixels at a device pixel ratio of 1.
"""

import atexit
import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

ENGINES = ("chromium", "webkit", "firefox")

# WebDriver's key values.
TAB = "\ue004"
ENTER = "\ue007"

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WEBKITDRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
FIREFOX = "/usr/bin/firefox-esr"
XVFB = "/usr/bin/Xvfb"
LIBSTDBUF = "/usr/libexec/coreutils/libstdbuf.so"
PACKAGES = {
    "chromium": {CHROMIUM: "chromium", CHROMEDRIVER: "chromium-driver"},
    "webkit": {WEBKITDRIVER: "webkit2gtk-driver", MINIBROWSER: "libwebkit2gtk-4.1-0", XVFB: "xvfb",
               LIBSTDBUF: "coreutils"},
    "firefox": {FIREFOX: "firefox-esr"},
}

CHROMIUM_ARGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
]
# A quiet Firefox: no first-run pages, no reports, no updates, no start-up
# requests of its own.
FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.update.enabled": False,
    "browser.region.update.enabled": False,
}
SCRIPT_TIMEOUT_S = 180
START_TIMEOUT_S = 60


def start(engine, width, height):
    """A fresh browser of ENGINE with a WIDTH x HEIGHT viewport, on a blank page."""
    for program, package in PACKAGES[engine].items():
        if not os.path.exists(program):
            raise RuntimeError(f"{program} is missing: scripts/setup.sh installs {package}")
    browser = {"chromium": Chromium, "webkit": WebKit, "firefox": Firefox}[engine]()
    # A test that stops on an error still ends its browser.
    atexit.register(browser.quit)
    try:
        browser.set_viewport(width, height)
    except BaseException:
        browser.quit()
        raise
    return browser


def pointer_click(x, y):
    return [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
        {"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport", "duration": 0},
        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]


def key_presses(keys):
    actions = []
    for key in keys:
        actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
    return [{"type": "key", "id": "keyboard", "actions": actions}]


def process_tree(root):
    """ROOT and every process below it, as {pid: command line}."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    tree, todo = {}, [root]
    while todo:
        pid = todo.pop()
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                tree[pid] = f.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        todo += children.get(pid, [])
    return tree


def cpu_seconds(pid):
    """The CPU time (user and system) that PID's main thread has used."""
    try:
        with open(f"/proc/{pid}/task/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Browser:
    name = None
    # Command lines of the processes that may run a page's scripts.
    page_process = None

    def open(self, url):
        """Loads URL and waits for its load event."""
        raise NotImplementedError

    def set_viewport(self, width, height):
        raise NotImplementedError

    def run(self, script, *args):
        raise NotImplementedError

    def perform(self, actions):
        """Performs WebDriver input actions."""
        raise NotImplementedError

    def screenshot_png(self):
        """The viewport as a PNG."""
        raise NotImplementedError

    def console_errors(self):
        """Errors and warnings the pages logged since the last call."""
        raise NotImplementedError

    def quit(self):
        """Ends the browser and whatever it started; once is enough."""
        if not getattr(self, "stopped", False):
            self.stopped = True
            self.stop()

    def stop(self):
        raise NotImplementedError

    def load_messages(self, url, seconds=2.0):
        """The errors and warnings a fresh load of URL logs in its first SECONDS."""
        self.console_errors()
        self.open(url)
        time.sleep(seconds)
        return self.console_errors()

    def root_pid(self):
        raise NotImplementedError

    def click_at(self, x, y):
        """A mouse click at (X, Y) of the viewport: whatever lies there takes it."""
        self.perform(pointer_click(x, y))

    def centre(self, xpath):
        box = self.run("""
            const e = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE,
                                        null).singleNodeValue;
            if (!e) return null;
            const r = e.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];""", xpath)
        if box is None:
            raise LookupError(f"no element {xpath}")
        return box

    def click(self, xpath):
        """A mouse click at the middle of the element XPATH finds."""
        self.click_at(*self.centre(xpath))

    def press(self, *keys):
        self.perform(key_presses(keys))

    def wait_until(self, script, timeout=20, poll=0.05, *args):
        """Waits until SCRIPT returns a true value, and returns it."""
        end = time.monotonic() + timeout
        while True:
            value = self.run(script, *args)
            if value:
                return value
            if time.monotonic() > end:
                raise TimeoutError(f"{self.name}: still false after {timeout} s: {script.strip()}")
            time.sleep(poll)

    def canvas_rgba(self, canvas_id):
        """A canvas's size and pixels, RGBA row by row, as its 2D context reads them."""
        width, height, encoded = self.run("""
            const c = document.getElementById(arguments[0]);
            const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let text = '';
            for (let i = 0; i < data.length; i += 0x8000)
              text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            return [c.width, c.height, btoa(text)];""", canvas_id)
        return width, height, base64.b64decode(encoded)

    def page_processes(self):
        """The pids of the processes that may run the page's scripts."""
        return [pid for pid, command in process_tree(self.root_pid()).items()
                if re.search(self.page_process, command)]


class SeleniumBrowser(Browser):
    """An engine driven by a WebDriver server through selenium."""

    def open(self, url):
        self.driver.get(url)

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def perform(self, actions):
        from selenium.webdriver.remote.command import Command
        self.driver.execute(Command.W3C_ACTIONS, {"actions": actions})

    def screenshot_png(self):
        return self.driver.get_screenshot_as_png()

    def root_pid(self):
        return self.service.process.pid


class Chromium(SeleniumBrowser):
    name = "chromium"
    page_process = r"--type=renderer"

    def __init__(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        self.profile = tempfile.mkdtemp(prefix="torumika-chromium-")
        options = Options()
        options.binary_location = CHROMIUM
        for argument in CHROMIUM_ARGS + [f"--user-data-dir={self.profile}"]:
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        # What the browser keeps in the temporary folder goes with its profile.
        scratch = os.path.join(self.profile, "tmp")
        os.mkdir(scratch)
        self.service = Service(CHROMEDRIVER, env=dict(os.environ, TMPDIR=scratch))
        try:
            self.driver = webdriver.Chrome(service=self.service, options=options)
        except BaseException:
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.driver.set_script_timeout(SCRIPT_TIMEOUT_S)

    def set_viewport(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def console_errors(self):
        return [e["message"] for e in self.driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]

    def stop(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


class Xvfb:
    """An X display of its own, big enough for any viewport the tests use."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen([XVFB, "-displayfd", str(write), "-screen", "0", "2560x1600x24",
                                         "-nolisten", "tcp"], pass_fds=[write],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait()


# Gathers what the page reports after its load: uncaught errors, CSP
# violations and its own console.error and console.warn.
WATCH_CONSOLE = """
    if (window.torumikaConsole) return;
    const seen = window.torumikaConsole = [];
    addEventListener('error', e => seen.push('error: ' + e.message), true);
    addEventListener('unhandledrejection', e => seen.push('unhandled rejection: ' + e.reason));
    document.addEventListener('securitypolicyviolation',
                              e => seen.push(`CSP: ${e.violatedDirective} blocked ${e.blockedURI}`));
    for (const level of ['error', 'warn']) {
      const original = console[level];
      console[level] = function (...args) { seen.push(level + ': ' + args.join(' ')); original.apply(this, args); };
    }"""


class WebKit(SeleniumBrowser):
    """WebKitWebDriver's pages log nowhere it can read, so the console is
    watched from inside the page from its load on; what a load logs before
    that, a plain MiniBrowser on the same display, which writes its console
    to its standard output, tells (load_messages)."""
    name = "webkit"
    page_process = r"WebKitWebProcess"

    def __init__(self):
        from selenium.webdriver.remote.webdriver import WebDriver
        from selenium.webdriver.webkitgtk.options import Options
        from selenium.webdriver.webkitgtk.service import Service
        self.xvfb = Xvfb()
        self.folder = tempfile.mkdtemp(prefix="torumika-webkit-")
        try:
            # What the browser keeps in the temporary folder goes with its own.
            scratch = os.path.join(self.folder, "tmp")
            os.mkdir(scratch)
            self.env = dict(os.environ, DISPLAY=self.xvfb.display, NO_AT_BRIDGE="1", GDK_BACKEND="x11",
                            TMPDIR=scratch)
            self.env.pop("WAYLAND_DISPLAY", None)
            self.service = Service(WEBKITDRIVER, log_path=os.path.join(self.folder, "driver.log"), env=self.env)
            self.service.start()
            options = Options()
            options.binary_location = MINIBROWSER
            options.add_argument("--automation")
            self.driver = WebDriver(command_executor=self.service.service_url, options=options)
            self.driver.set_script_timeout(SCRIPT_TIMEOUT_S)
        except BaseException:
            self.quit()
            raise

    def open(self, url):
        self.driver.get(url)
        self.run(WATCH_CONSOLE)

    def console_errors(self):
        return self.run("const seen = window.torumikaConsole || []; return seen.splice(0, seen.length)")

    def load_messages(self, url, seconds=2.0):
        # stdbuf: the web process writes its console line by line, or a
        # message waits in a buffer that is lost when it is stopped. The
        # messages come on the standard error too.
        env = dict(self.env, LD_PRELOAD=LIBSTDBUF, _STDBUF_O="L")
        profile = tempfile.mkdtemp(dir=self.folder)
        browser = subprocess.Popen([MINIBROWSER, "--enable-write-console-messages-to-stdout=true", url],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=dict(
                                       env, XDG_DATA_HOME=profile, XDG_CACHE_HOME=profile), text=True)
        time.sleep(seconds)
        browser.terminate()
        output = browser.communicate(timeout=20)[0]
        return [line for line in output.splitlines()
                if "CONSOLE" in line and re.search(r"\b(ERROR|WARN(ING)?)\b", line)]

    def set_viewport(self, width, height):
        # The window holds the viewport and MiniBrowser's toolbar.
        for _ in range(3):
            inner = self.run("return [innerWidth, innerHeight, outerWidth, outerHeight]")
            if inner[:2] == [width, height]:
                return
            self.driver.set_window_rect(0, 0, width + inner[2] - inner[0], height + inner[3] - inner[1])
            time.sleep(0.1)
        raise RuntimeError(f"webkit: the viewport stays {inner[:2]}, not {[width, height]}")

    def stop(self):
        try:
            if hasattr(self, "driver"):
                self.driver.quit()
        finally:
            if hasattr(self, "service"):
                self.service.stop()
            self.xvfb.stop()
            shutil.rmtree(self.folder, ignore_errors=True)


class BidiError(RuntimeError):
    pass


class Firefox(Browser):
    """Firefox ESR's WebDriver BiDi agent, spoken over a websocket."""
    name = "firefox"
    page_process = r"-contentproc .*-isForBrowser"

    def __init__(self):
        import websocket
        self.profile = tempfile.mkdtemp(prefix="torumika-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in FIREFOX_PREFS.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        # What the browser keeps in the temporary folder goes with its profile.
        scratch = os.path.join(self.profile, "tmp")
        os.mkdir(scratch)
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile, "--remote-debugging-port", "0",
             "about:blank"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            env=dict(os.environ, TMPDIR=scratch))
        self.events = []
        self.next_id = 0
        try:
            url = None
            for line in self.process.stderr:
                found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
                if found:
                    url = found.group(1)
                    break
            if url is None:
                raise RuntimeError("firefox: its WebDriver BiDi agent did not start")
            # Keep reading Firefox's diagnostics so that it never blocks on them.
            threading.Thread(target=self.process.stderr.read, daemon=True).start()
            self.socket = websocket.create_connection(url + "/session", suppress_origin=True,
                                                      timeout=SCRIPT_TIMEOUT_S)
            self.command("session.new", {"capabilities": {"alwaysMatch": {"unhandledPromptBehavior": "ignore"}}})
            self.command("session.subscribe", {"events": ["log.entryAdded"]})
            self.context = self.command("browsingContext.getTree", {"maxDepth": 0})["contexts"][0]["context"]
        except BaseException:
            self.quit()
            raise

    def command(self, method, params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if message["type"] == "error":
                    raise BidiError(f"{method}: {message['error']}: {message.get('message')}")
                return message["result"]
            if message.get("type") == "event":
                self.events.append(message)

    def open(self, url):
        self.command("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def set_viewport(self, width, height):
        self.command("browsingContext.setViewport", {"context": self.context,
                                                     "viewport": {"width": width, "height": height},
                                                     "devicePixelRatio": 1})

    def run(self, script, *args):
        result = self.command("script.callFunction", {
            "functionDeclaration": "function () {\n" + script + "\n}",
            "arguments": [to_bidi(a) for a in args], "target": {"context": self.context},
            "awaitPromise": True, "resultOwnership": "none"})
        if result["type"] == "exception":
            raise BidiError(f"script: {result['exceptionDetails']['text']}")
        return from_bidi(result["result"])

    def perform(self, actions):
        self.command("input.performActions", {"context": self.context, "actions": actions})

    def screenshot_png(self):
        return base64.b64decode(self.command("browsingContext.captureScreenshot",
                                             {"context": self.context})["data"])

    def console_errors(self):
        # Read whatever events have arrived without waiting on a command.
        self.command("session.status", {})
        entries = [e["params"] for e in self.events if e["method"] == "log.entryAdded"]
        self.events = []
        return [f"{e.get('source', {}).get('context', '')} {e['level']}: {e.get('text')}"
                for e in entries if e["level"] in ("error", "warn")]

    def root_pid(self):
        return self.process.pid

    def stop(self):
        try:
            if hasattr(self, "socket"):
                try:
                    self.command("browser.close", {})
                except Exception:
                    pass
                self.socket.close()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


def to_bidi(value):
    """A Python value as a BiDi local value."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [to_bidi(v) for v in value]}
    if isinstance(value, dict):
        return {"type": "object", "value": [[str(k), to_bidi(v)] for k, v in value.items()]}
    raise TypeError(f"no BiDi value for {value!r}")


def from_bidi(value):
    """A BiDi remote value as the Python value classic WebDriver would return."""
    kind = value["type"]
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        number = value["value"]
        return float(number.replace("Infinity", "inf")) if isinstance(number, str) else number
    if kind in ("string", "boolean"):
        return value["value"]
    if kind in ("array", "set"):
        return [from_bidi(v) for v in value.get("value", [])]
    if kind in ("object", "map"):
        return {k if isinstance(k, str) else from_bidi(k): from_bidi(v) for k, v in value.get("value", [])}
    return value
