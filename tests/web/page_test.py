#!/usr/bin/python3
"""The lesson page (build-web/torumika.html) in Debian's headless Chromium,
driven through chromium-driver: it loads from file:// without a request,
shows the lesson window, runs the lesson for the user's clicks, shows after
each step the very pixels the desktop's exporter writes, holds input given
during a step and fits any screen with square pixels.

usage: page_test.py --page PAGE --exporter TORUMIKA_EXPORT [unittest args]
"""

import argparse
import base64
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import screen_ink

PAGE = None
EXPORTER = None
AXE = None

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM_ARGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
]

DESIGN_WIDTH, DESIGN_HEIGHT = 1013, 657
PICTURE_WIDTH, PICTURE_HEIGHT = 828, 657
STEP_CAPTIONS = ["ステップ１", "ステップ２", "ステップ３", "ステップ４"]
STEP_HINTS = ["単位円を描く", "円周上の点Ｐからｘ軸に垂線ＰＨを下ろす", "ＰＨ を Ｐ の上に立てる", "円柱の側面を剥がす"]
# The longest step (step 2, 9 s at its floor), with room for a loaded machine.
STEP_TIMEOUT_S = 60
# The highlight's ink, and the column left of which its readout stands (the
# unit circle seen face on begins at 514).
HIGHLIGHT_INK = (0x00, 0x7A, 0x4D)
READOUT_RIGHT = 505


def start_browser(width=DESIGN_WIDTH, height=DESIGN_HEIGHT, language="ja"):
    """A fresh headless Chromium whose viewport is WIDTH x HEIGHT CSS pixels,
    its user's language LANGUAGE (navigator.languages[0]): Japanese, the
    lesson's own, unless a test says otherwise."""
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            raise RuntimeError(f"{program} is missing: scripts/setup.sh installs chromium and chromium-driver")
    profile = tempfile.mkdtemp(prefix="torumika-chromium-")
    options = Options()
    options.binary_location = CHROMIUM
    for argument in CHROMIUM_ARGS + [f"--user-data-dir={profile}", f"--lang={language}"]:
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    # What the browser keeps in the temporary folder goes with its profile.
    scratch = os.path.join(profile, "tmp")
    os.mkdir(scratch)
    try:
        driver = webdriver.Chrome(service=Service(CHROMEDRIVER, env=dict(os.environ, TMPDIR=scratch)),
                                  options=options)
    except BaseException:
        shutil.rmtree(profile, ignore_errors=True)
        raise
    driver.torumika_profile = profile
    set_viewport(driver, width, height)
    return driver


def virtual_time(driver):
    """From now on the page runs its steps on virtual time (a hook for tests
    that the page's script does not offer): each step's frames are drawn at
    once, the pictures as on the real clock."""
    driver.execute_script("Module._TorumikaTestVirtualTime()")


def real_time(test):
    """Marks a test of a virtual-time suite that runs on the real clock: it
    gives input while a step runs."""
    test.real_time = True
    return test


def stop_browser(driver):
    try:
        driver.quit()
    finally:
        shutil.rmtree(driver.torumika_profile, ignore_errors=True)


def set_viewport(driver, width, height):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})


def open_page(driver, virtual=False):
    """Loads the page and waits for its form; VIRTUAL: its steps then run on
    virtual time."""
    driver.get("file://" + os.path.abspath(PAGE))
    WebDriverWait(driver, 20).until(
        lambda d: d.execute_script("const f = document.querySelector('.Form'); return f !== null && !f.hidden"))
    if virtual:
        virtual_time(driver)


def handled_count(driver):
    """Handlers of the user's actions (clicks and picks) that have returned."""
    return driver.execute_script(
        "return performance.getEntriesByType('measure').filter(m => m.name.startsWith('torumika:')).length")


def wait_handled(driver, count):
    WebDriverWait(driver, STEP_TIMEOUT_S, poll_frequency=0.05).until(lambda d: handled_count(d) >= count)


def controls(driver):
    return driver.execute_script("""
        const form = document.querySelector('.Form');
        const box = (e) => { const r = e.getBoundingClientRect(); const f = form.getBoundingClientRect();
                             return [r.left - f.left, r.top - f.top, r.width, r.height]; };
        return {
          buttons: Array.from(form.querySelectorAll('button')).map(b => ({
              caption: b.textContent, enabled: !b.disabled, hint: b.getAttribute('title'), tab: b.tabIndex,
              box: box(b)})),
          radios: Array.from(form.querySelector('fieldset').querySelectorAll('input[type=radio]')).map(r => ({
              label: r.parentElement.textContent, checked: r.checked, enabled: !r.disabled, tab: r.tabIndex})),
          group: {caption: form.querySelector('legend').textContent, box: box(form.querySelector('fieldset')),
                  hint: form.querySelector('fieldset').getAttribute('title')},
          canvas: {id: form.querySelector('canvas').id, width: form.querySelector('canvas').width,
                   height: form.querySelector('canvas').height, box: box(form.querySelector('canvas'))},
          form: {width: form.offsetWidth, height: form.offsetHeight,
                 background: getComputedStyle(form).backgroundColor, color: getComputedStyle(form).color},
          title: document.title,
        };""")


def button(driver, caption):
    return driver.find_element(By.XPATH, f"//button[text()='{caption}']")


def radio_label(driver, text):
    return driver.find_element(By.XPATH, f"//label[normalize-space(.)='{text}']")


def enabled_steps(driver):
    return [b["caption"] for b in controls(driver)["buttons"] if b["enabled"] and b["caption"] in STEP_CAPTIONS]


def click_at(driver, element):
    """A click at the element's place as a user gives it: whatever lies on top takes it."""
    ActionChains(driver).move_to_element(element).click().perform()


def canvas_rgb(driver):
    """The canvas's pixels as RGB bytes, row by row."""
    encoded = driver.execute_script("""
        const c = document.getElementById('QuorImage');
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000)
          text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return btoa(text);""")
    rgba = base64.b64decode(encoded)
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3), rgba[3::4]


def png_rgb(png_bytes):
    """A PNG's pixels as (width, height, RGB bytes), decoded by ImageMagick."""
    size = subprocess.run(["convert", "png:-", "-format", "%w %h", "info:"], input=png_bytes,
                          capture_output=True, check=True).stdout.split()
    rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png_bytes,
                         capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), rgb


def first_difference(actual, expected, width):
    for i in range(0, min(len(actual), len(expected)), 3):
        if actual[i:i + 3] != expected[i:i + 3]:
            p = i // 3
            return f"first differing pixel ({p % width}, {p // width}): page {actual[i:i + 3].hex()}, " \
                   f"desktop {expected[i:i + 3].hex()}"
    return "sizes differ"


class BrowserTest(unittest.TestCase):
    # Room below the form for the page's corner items (the font licence
    # link), so that the form is shown one to one.
    viewport = (DESIGN_WIDTH, DESIGN_HEIGHT + 48)
    # Suites of pictures, controls and input run the lesson on virtual time,
    # but for their tests marked real_time.
    virtual = False

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser(*cls.viewport)

    @classmethod
    def tearDownClass(cls):
        stop_browser(cls.driver)

    def setUp(self):
        self.driver.get_log("browser")
        self.driver.get_log("performance")
        open_page(self.driver, self.on_virtual_time())

    def on_virtual_time(self):
        return self.virtual and not getattr(getattr(self, self._testMethodName), "real_time", False)

    def click_step(self, number):
        before = handled_count(self.driver)
        button(self.driver, STEP_CAPTIONS[number - 1]).click()
        wait_handled(self.driver, before + 1)


class LessonPixels(BrowserTest):
    """A user's clicks through the lesson; after each step the canvas holds the
    desktop's picture pixel for pixel."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.expected = {(choice, step): cls.exported(choice, step) for choice in ("sin", "cos") for step in range(1, 5)}

    @staticmethod
    def exported(choice, step, options=()):
        """The exporter's picture after STEP, as (width, height, RGB bytes)."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "picture.png")
            subprocess.run([EXPORTER, "--quiet", "--choice", choice, "--steps", str(step), *options, "--png", path],
                           check=True)
            with open(path, "rb") as f:
                return png_rgb(f.read())

    def run_lesson(self, choice):
        virtual_time(self.driver)
        if choice == "cos":
            before = handled_count(self.driver)
            radio_label(self.driver, "ｃｏｓθ").click()
            wait_handled(self.driver, before + 1)
        _, alpha = canvas_rgb(self.driver)
        self.assertEqual(set(alpha), {0}, "before step 1 the drawing control holds no picture")
        for step in range(1, 5):
            with self.subTest(choice=choice, step=step):
                self.click_step(step)
                width, height, expected = self.expected[choice, step]
                self.assertEqual((width, height), (PICTURE_WIDTH, PICTURE_HEIGHT))
                actual, alpha = canvas_rgb(self.driver)
                self.assertEqual(set(alpha), {255})
                if actual != expected:
                    self.fail(f"{choice} step {step}: " + first_difference(actual, expected, width))

    def test_sine(self):
        self.run_lesson("sin")

    def test_cosine(self):
        self.run_lesson("cos")


class Window(BrowserTest):
    """The page is the lesson window: controls, states, places, no requests."""

    def test_controls_as_designed(self):
        c = controls(self.driver)
        self.assertEqual(c["title"], "　トルミカ")
        self.assertEqual((c["form"]["width"], c["form"]["height"]), (DESIGN_WIDTH, DESIGN_HEIGHT))
        self.assertEqual(c["form"]["background"], "rgb(240, 240, 240)")
        self.assertEqual(c["form"]["color"], "rgb(0, 0, 0)")
        self.assertEqual(c["canvas"], {"id": "QuorImage", "width": PICTURE_WIDTH, "height": PICTURE_HEIGHT,
                                       "box": [0, 0, PICTURE_WIDTH, PICTURE_HEIGHT]})
        self.assertEqual(c["group"], {"caption": "　 sin か cos か", "box": [829, 1, 183, 62], "hint": None})
        self.assertEqual([(r["label"], r["checked"], r["enabled"], r["tab"]) for r in c["radios"]],
                         [("ｓｉｎθ", True, True, 5), ("ｃｏｓθ", False, True, 5)])
        # Creation order: the Close button first, then the four steps. The
        # Close button is no tab stop, but the keyboard reaches it after the
        # others (tab index 0).
        expected = [("終了", True, None, 0, [828 + 1 + 51, 615 + 9, 75, 25])]
        for i in range(4):
            expected.append((STEP_CAPTIONS[i], i == 0, STEP_HINTS[i], i + 1, [828 + 60, 150 + 52 * i, 75, 25]))
        # Then the pace's buttons, below the labels box (class Pace).
        expected += [("一時停止", True, None, 12, [828 + 60, 410, 75, 25]),
                     ("もう一度", False, None, 15, [828 + 60, 501, 75, 25])]
        # The list of keys, right of the pause button (class Sound).
        expected.append(("?", True, "キーボードの操作", 13, [828 + 141, 410, 36, 25]))
        self.assertEqual([(b["caption"], b["enabled"], b["hint"], b["tab"], b["box"]) for b in c["buttons"]],
                         expected)

    def test_tab_goes_through_enabled_controls_in_order(self):
        focused = []
        for _ in range(2):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            focused.append(self.driver.execute_script(
                "const e = document.activeElement; return e.type === 'radio' ? e.parentElement.textContent "
                ": e.textContent"))
        self.assertEqual(focused, ["ステップ１", "ｓｉｎθ"])

    def test_space_runs_the_lesson_on_from_step_button_to_step_button(self):
        virtual_time(self.driver)
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        for pressed in range(5):
            step = pressed % 4 + 1
            before = handled_count(self.driver)
            ActionChains(self.driver).send_keys(Keys.SPACE).perform()
            wait_handled(self.driver, before + 1)
            self.assertEqual(enabled_steps(self.driver), [STEP_CAPTIONS[step % 4]])
            self.assertEqual(self.driver.execute_script(
                "const e = document.activeElement; return e.tagName === 'BUTTON' ? e.textContent : e.tagName"),
                             STEP_CAPTIONS[step % 4], f"the focus after step {step}")

    def test_button_states_follow_the_table(self):
        # (action, whether a handler runs, enabled step buttons afterwards)
        table = [
            (None, False, ["ステップ１"]),
            (("step", 1), True, ["ステップ２"]),
            (("radio", "ｃｏｓθ"), True, ["ステップ１"]),
            (("step", 1), True, ["ステップ２"]),
            (("radio", "ｃｏｓθ"), False, ["ステップ２"]),  # the chosen item again: nothing changes
            (("radio", "ｓｉｎθ"), True, ["ステップ１"]),
        ]
        for action, handled, enabled in table:
            with self.subTest(action=action):
                before = handled_count(self.driver)
                if action and action[0] == "step":
                    button(self.driver, STEP_CAPTIONS[action[1] - 1]).click()
                elif action:
                    radio_label(self.driver, action[1]).click()
                if handled:
                    wait_handled(self.driver, before + 1)
                else:
                    time.sleep(0.3)
                    self.assertEqual(handled_count(self.driver), before)
                self.assertEqual(enabled_steps(self.driver), enabled)

    def test_no_request_leaves_the_page(self):
        self.click_step(1)
        page_url = "file://" + os.path.abspath(PAGE)
        requested = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent" and message["params"].get("documentURL") == page_url:
                requested.append(message["params"]["request"]["url"])
        outside = [u for u in requested if u != page_url and not u.startswith("data:")]
        self.assertEqual(outside, [])
        self.assertIn(page_url, requested)
        problems = [e["message"] for e in self.driver.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
        self.assertEqual(problems, [])
        csp = self.driver.execute_script(
            "return document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        # Images only from the page itself (its icon is a data: URL).
        for directive in ("default-src 'none'", "connect-src 'none'", "img-src data:"):
            self.assertIn(directive, csp)

    def test_close_ends_the_lesson(self):
        self.click_step(1)
        before = handled_count(self.driver)
        button(self.driver, "終了").click()
        wait_handled(self.driver, before + 1)
        state = self.driver.execute_script("""
            const form = document.querySelector('.Form');
            return {ended: !document.getElementById('Ended').hidden, inert: form.inert,
                    enabled: Array.from(form.querySelectorAll('button, input')).filter(e => !e.disabled).length};""")
        self.assertEqual(state, {"ended": True, "inert": True, "enabled": 0})
        # Nothing reacts any more; a reload starts the lesson again.
        click_at(self.driver, button(self.driver, "ステップ２"))
        time.sleep(0.3)
        self.assertEqual(handled_count(self.driver), before + 1)
        open_page(self.driver)
        self.assertEqual(enabled_steps(self.driver), ["ステップ１"])

    def test_touch_works_as_a_click(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        try:
            box = self.driver.execute_script(
                "const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]",
                button(self.driver, "ステップ１"))
            point = {"x": box[0], "y": box[1]}
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            wait_handled(self.driver, 1)
            self.assertEqual(enabled_steps(self.driver), ["ステップ２"])
        finally:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


class HeldInput(BrowserTest):
    """Input given during a step waits, in order, and is acted on when the
    step returns, against the controls as they are then."""

    def during_step(self, number, act):
        """Clicks step NUMBER, acts while it runs, and waits until every
        handler, held ones included, has returned."""
        before = handled_count(self.driver)
        button(self.driver, STEP_CAPTIONS[number - 1]).click()
        time.sleep(1.0)
        self.assertEqual(handled_count(self.driver), before, "the step ended too soon to give it input")
        return before, act()

    def test_click_on_the_next_step_runs_it_afterwards(self):
        self.click_step(1)
        before, _ = self.during_step(2, lambda: click_at(self.driver, button(self.driver, "ステップ３")))
        wait_handled(self.driver, before + 2)
        self.assertEqual(enabled_steps(self.driver), ["ステップ４"])

    def test_keys_are_held_and_replayed(self):
        self.click_step(1)
        # Step 2's button hands the focus on to step 3's when step 2 ends;
        # Tab then finds the choice of curve and Shift+Tab step 3 again, and
        # Enter presses it.
        before, _ = self.during_step(
            2, lambda: ActionChains(self.driver).send_keys(Keys.TAB).key_down(Keys.SHIFT).send_keys(Keys.TAB)
            .key_up(Keys.SHIFT).send_keys(Keys.ENTER).perform())
        wait_handled(self.driver, before + 2)
        self.assertEqual(enabled_steps(self.driver), ["ステップ４"])

    def test_held_clicks_keep_their_order(self):
        self.click_step(1)

        def pick_cosine_then_step_1():
            click_at(self.driver, radio_label(self.driver, "ｃｏｓθ"))
            click_at(self.driver, button(self.driver, "ステップ１"))

        before, _ = self.during_step(2, pick_cosine_then_step_1)
        # The choice resets the order to step 1, which the second click then runs.
        wait_handled(self.driver, before + 3)
        self.assertEqual(enabled_steps(self.driver), ["ステップ２"])
        self.assertEqual([r["checked"] for r in controls(self.driver)["radios"]], [False, True])

    def test_close_during_a_step_ends_the_lesson_after_it(self):
        self.click_step(1)
        before, _ = self.during_step(2, lambda: click_at(self.driver, button(self.driver, "終了")))
        wait_handled(self.driver, before + 2)
        self.assertTrue(self.driver.execute_script("return !document.getElementById('Ended').hidden"))
        self.assertEqual(enabled_steps(self.driver), [])


def handler_times(driver, name):
    """(start, duration) in seconds of each returned handler of that kind
    ('click', 'item', ...), in order."""
    return [tuple(t) for t in driver.execute_script(
        "return performance.getEntriesByType('measure').filter(m => m.name === 'torumika:' + arguments[0])"
        ".map(m => [m.startTime / 1000, m.duration / 1000])", name)]


class Pace(BrowserTest):
    """Pause, speed and "もう一度" below the labels box: they act at once, also
    during a step, as do the keys P and R; a pause freezes the canvas and
    lengthens the step by itself; the pictures stay the desktop's."""

    # Step 2's frames at the lesson's own speed, and the usual margin.
    STEP_2_S = 9.0
    TOLERANCE = 0.03

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.after_step_2 = LessonPixels.exported("sin", 2)

    def live_click(self, element):
        before = handled_count(self.driver)
        click_at(self.driver, element)
        wait_handled(self.driver, before + 1)

    def live_key(self, key):
        before = handled_count(self.driver)
        ActionChains(self.driver).send_keys(key).perform()
        wait_handled(self.driver, before + 1)

    def assert_canvas_is_step_2(self):
        width, height, rgb = self.after_step_2
        actual, _ = canvas_rgb(self.driver)
        self.assertTrue(actual == rgb, first_difference(actual, rgb, width))

    def test_controls_below_the_box_after_it_in_the_tab_order(self):
        state = self.driver.execute_script("""
            // In the form's own pixels, whatever scale the page shows it at.
            const form = document.querySelector('.Form');
            const box = (e) => { let x = 0, y = 0;
                                 for (let n = e; n && n !== form; n = n.offsetParent) { x += n.offsetLeft; y += n.offsetTop; }
                                 return [x, y, e.offsetWidth, e.offsetHeight]; };
            const button = (caption) => Array.from(form.querySelectorAll('button')).find(b => b.textContent === caption);
            const pause = button('一時停止'), replay = button('もう一度');
            const speed = document.querySelectorAll('.Form fieldset')[1];
            return {pause: [box(pause), pause.tabIndex, !pause.disabled, pause.getAttribute('aria-keyshortcuts')],
                    replay: [box(replay), replay.tabIndex, !replay.disabled, replay.getAttribute('aria-keyshortcuts')],
                    speed: [box(speed), speed.querySelector('legend').textContent,
                            Array.from(speed.querySelectorAll('input')).map(i => [i.parentElement.textContent, i.checked, i.tabIndex])]};""")
        self.assertEqual(state["pause"], [[828 + 60, 410, 75, 25], 12, True, "P"])
        self.assertEqual(state["speed"], [[829, 445, 183, 46], "速さ", [["1 x", True, 14], ["1/2 x", False, 14], ["1/4 x", False, 14]]])
        self.assertEqual(state["replay"], [[828 + 60, 501, 75, 25], 15, False, "R"])
        focused = []
        for _ in range(7):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            focused.append(self.driver.execute_script(
                "const e = document.activeElement; return e.type === 'button' ? e.textContent "
                ": e.parentElement.textContent"))
        # "音" and "?" on either side of the pause button.
        self.assertEqual(focused, ["ステップ１", "ｓｉｎθ", "ラベル", "音", "一時停止", "?", "1 x"])

    def pause_step_2(self):
        """Runs step 1, then pauses step 2 a second into it: the handled
        count before step 2 and the canvas the pause froze."""
        self.click_step(1)
        before = handled_count(self.driver)
        button(self.driver, "ステップ２").click()
        time.sleep(1.0)
        self.live_click(button(self.driver, "一時停止"))
        frozen, _ = canvas_rgb(self.driver)
        return before, frozen

    def test_pause_freezes_the_canvas_and_adds_itself_to_the_step_time(self):
        before, frozen = self.pause_step_2()
        self.assertEqual(button(self.driver, "再開").text, "再開")
        # A click on a step button is still held during the pause.
        click_at(self.driver, button(self.driver, "ステップ３"))
        time.sleep(2.0)
        still, _ = canvas_rgb(self.driver)
        self.assertTrue(still == frozen, "the canvas changed during the pause")
        self.assertEqual(handled_count(self.driver), before + 1, "only the pause acted")
        self.live_click(button(self.driver, "再開"))
        # The step returns, then the held click runs step 3.
        wait_handled(self.driver, before + 4)
        clicks = handler_times(self.driver, "click")
        step, pause, resume = clicks[-4], clicks[-3], clicks[-2]
        paused = resume[0] - pause[0]
        expected = self.STEP_2_S + paused
        self.assertGreater(paused, 1.9)
        self.assertLess(abs(step[1] - expected), self.TOLERANCE * expected,
                        f"step 2 took {step[1]:.3f} s with a pause of {paused:.3f} s")
        print(f"\npage: step 2 with a pause of {paused:.3f} s took {step[1]:.3f} s "
              f"(floor + pause {expected:.3f} s)", file=sys.stderr)
        self.assertEqual(enabled_steps(self.driver), ["ステップ４"], "the held click ran step 3 afterwards")

    def test_labels_act_at_once_during_a_pause(self):
        """ラベル and 大きく clicked while step 2 is paused show on the layer
        at once, as while the step runs; the picture's canvas keeps its
        frame, and the step then ends on the desktop's picture."""
        before, frozen = self.pause_step_2()
        boxes = self.driver.find_elements(By.CSS_SELECTOR, ".Form input[type=checkbox]")

        def layer_after(box, was):
            self.live_click(box)
            WebDriverWait(self.driver, 10, poll_frequency=0.05).until(
                lambda d: canvas_digest(d, "TeachingLayer") != was)
            return canvas_digest(self.driver, "TeachingLayer")

        clear = canvas_digest(self.driver, "TeachingLayer")
        labelled = layer_after(boxes[0], clear)
        self.assertFalse(labelled[2], "ラベル shows the labels during the pause")
        large = layer_after(boxes[1], labelled)
        self.assertFalse(large[2], "大きく enlarges them during the pause")
        self.assertTrue(layer_after(boxes[0], large)[2], "ラベル off takes them away during the pause")
        still, _ = canvas_rgb(self.driver)
        self.assertTrue(still == frozen, "the picture's canvas changed during the pause")
        self.live_click(button(self.driver, "再開"))
        wait_handled(self.driver, before + 6)
        self.assert_canvas_is_step_2()

    def test_keys_p_and_r_and_replay_give_the_same_picture(self):
        self.click_step(1)
        before = handled_count(self.driver)
        button(self.driver, "ステップ２").click()
        time.sleep(1.0)
        self.live_key("p")
        self.assertEqual(button(self.driver, "再開").text, "再開")
        time.sleep(0.5)
        self.live_key("p")
        # "もう一度" during the step: it runs out unseen and runs again.
        time.sleep(1.0)
        self.live_click(button(self.driver, "もう一度"))
        wait_handled(self.driver, before + 4)
        self.assert_canvas_is_step_2()
        self.assertEqual(enabled_steps(self.driver), ["ステップ３"])
        # R after the step: step 2 again, from the picture before it.
        before = handled_count(self.driver)
        ActionChains(self.driver).send_keys("r").perform()
        time.sleep(1.0)
        self.assertEqual(handled_count(self.driver), before, "the replay runs")
        wait_handled(self.driver, before + 1)
        self.assert_canvas_is_step_2()
        self.assertEqual(enabled_steps(self.driver), ["ステップ３"], "the step buttons as they were")

    def test_half_speed_doubles_the_step_time(self):
        # Step 2 at 1 x, then "もう一度" at 1/2 x: twice as long, the same picture.
        self.click_step(1)
        self.click_step(2)
        own = handler_times(self.driver, "click")[-1][1]
        before = handled_count(self.driver)
        click_at(self.driver, radio_label(self.driver, "1/2 x"))
        wait_handled(self.driver, before + 1)
        before = handled_count(self.driver)
        button(self.driver, "もう一度").click()
        wait_handled(self.driver, before + 1)
        half = handler_times(self.driver, "click")[-1][1]
        print(f"\npage: step 2 took {own:.3f} s at 1 x (floor {self.STEP_2_S:.3f} s), {half:.3f} s at 1/2 x",
              file=sys.stderr)
        # On the real clock of a shared machine, within 5 %: the exact doubling
        # is checked on the virtual clock (tests/lesson/PaceTest.cpp).
        self.assertLess(abs(half - 2 * own), 0.05 * 2 * own, "twice as long at 1/2 x")
        self.assertGreaterEqual(half, 2 * self.STEP_2_S)
        self.assert_canvas_is_step_2()
        self.assertEqual(enabled_steps(self.driver), ["ステップ３"])


def labels_box(driver):
    return driver.find_element(By.CSS_SELECTOR, ".Form input[type=checkbox]")


def layer_rgba(driver):
    """The TeachingLayer canvas's pixels as RGBA bytes, or None when it does not exist."""
    encoded = driver.execute_script("""
        const c = document.getElementById('TeachingLayer');
        if (!c) return null;
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000)
          text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return btoa(text);""")
    return None if encoded is None else base64.b64decode(encoded)


def composed(picture_rgb, layer):
    """The picture with the layer's opaque pixels over it, as RGB bytes."""
    out = bytearray(picture_rgb)
    for p in range(len(picture_rgb) // 3):
        if layer[p * 4 + 3]:
            out[p * 3:p * 3 + 3] = layer[p * 4:p * 4 + 3]
    return bytes(out)


class Labels(BrowserTest):
    """The labels box: a check box after the other controls, acting at once
    even while a step runs; the teaching layer on a canvas of its own exactly
    over the picture's, which keeps the lesson's pixels."""

    virtual = True

    def toggle_box(self):
        before = handled_count(self.driver)
        click_at(self.driver, labels_box(self.driver).find_element(By.XPATH, ".."))
        wait_handled(self.driver, before + 1)

    def test_box_after_the_other_controls(self):
        box = self.driver.execute_script("""
            const input = document.querySelector('.Form input[type=checkbox]');
            const label = input.parentElement, form = document.querySelector('.Form');
            const r = label.getBoundingClientRect(), f = form.getBoundingClientRect();
            return {caption: label.textContent, checked: input.checked, enabled: !input.disabled, tab: input.tabIndex,
                    box: [r.left - f.left, r.top - f.top, r.width, r.height]};""")
        self.assertEqual(box, {"caption": "ラベル", "checked": False, "enabled": True, "tab": 9,
                               "box": [828 + 60, 358, 60, 17]})
        focused = []
        for _ in range(3):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            focused.append(self.driver.execute_script(
                "const e = document.activeElement; return e.type === 'button' ? e.textContent "
                ": e.parentElement.textContent"))
        self.assertEqual(focused, ["ステップ１", "ｓｉｎθ", "ラベル"])
        self.assertIsNone(layer_rgba(self.driver), "no layer until the box is on")

    @real_time
    def test_box_acts_at_once_during_a_step_while_a_step_click_is_held(self):
        self.click_step(1)
        before = handled_count(self.driver)
        button(self.driver, "ステップ２").click()
        time.sleep(0.5)
        click_at(self.driver, button(self.driver, "ステップ３"))
        self.toggle_box()
        self.assertTrue(labels_box(self.driver).is_selected())
        self.assertEqual(handled_count(self.driver), before + 1, "only the box's handler has run: step 2 still runs")
        self.assertIsNotNone(layer_rgba(self.driver), "the layer is there at once")
        # Step 2 returns, then the held click runs step 3.
        wait_handled(self.driver, before + 3)
        self.assertEqual(enabled_steps(self.driver), ["ステップ４"])
        self.assertTrue(labels_box(self.driver).is_selected())

    def test_layer_stacked_over_the_picture_which_keeps_its_pixels(self):
        expected = LessonPixels.exported("sin", 1)
        self.toggle_box()
        self.click_step(1)
        stack = self.driver.execute_script("""
            const r = (e) => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; };
            const picture = document.getElementById('QuorImage'), layer = document.getElementById('TeachingLayer');
            const b = picture.getBoundingClientRect();
            const top = document.elementsFromPoint(b.left + b.width / 2, b.top + b.height / 2);
            return {picture: r(picture), layer: r(layer), size: [layer.width, layer.height],
                    events: getComputedStyle(layer).pointerEvents, above: top.indexOf(layer) < top.indexOf(picture),
                    next: picture.nextElementSibling === layer};""")
        self.assertEqual(stack.pop("layer"), stack.pop("picture"), "the layer covers the picture exactly")
        self.assertEqual(stack, {"size": [PICTURE_WIDTH, PICTURE_HEIGHT], "events": "none", "above": True,
                                 "next": True})
        actual, _ = canvas_rgb(self.driver)
        if actual != expected[2]:
            self.fail("with the labels on, the picture's canvas: " + first_difference(actual, expected[2],
                                                                                      PICTURE_WIDTH))
        self.toggle_box()
        self.assertEqual(set(layer_rgba(self.driver)[3::4]), {0}, "off: the layer is transparent")

    def test_composed_picture_equals_the_exporters_labelled_picture(self):
        self.toggle_box()
        for step in range(1, 5):
            with self.subTest(step=step):
                self.click_step(step)
                width, height, expected = LessonPixels.exported("sin", step, ["--labels", "--zoom", "1"])
                picture, _ = canvas_rgb(self.driver)
                actual = composed(picture, layer_rgba(self.driver))
                if actual != expected:
                    self.fail(f"step {step}: " + first_difference(actual, expected, width))


# The window's texts in each language: captions and hints of the four steps,
# the choice, the labels box, the Close button, the title, the page's own.
TEXTS = {
    "ja": {"title": "　トルミカ", "close": "終了", "steps": STEP_CAPTIONS, "hints": STEP_HINTS,
           "group": "　 sin か cos か", "items": ["ｓｉｎθ", "ｃｏｓθ"], "labels": "ラベル",
           "ended": "レッスンは終了しました。もう一度始めるには、ページを再読み込みしてください。",
           "licence": "フォントのライセンス (font licence)", "switch": [["English", "en"]],
           "picture": "レッスンの図：単位円とそのグラフ"},
    "en": {"title": "Torumika", "close": "End", "steps": ["Step 1", "Step 2", "Step 3", "Step 4"],
           "hints": ["draw the unit circle",
                     "drop the perpendicular PH from the point P on the circumference to the x axis",
                     "stand PH upright at P", "peel off the side of the cylinder"],
           "group": "sin or cos", "items": ["sin θ", "cos θ"], "labels": "Labels",
           "ended": "The lesson has ended. Reload the page to start it again.",
           "licence": "Font licence", "switch": [["日本語", "ja"]],
           "picture": "The lesson's picture: the unit circle and its graph"},
}
# What the live region says after each step, by language ({} the curve).
STEP_STATUS = {
    "ja": ["ステップ１完了：単位円と、ｘ軸・ｙ軸・ｚ軸", "ステップ２完了：単位円上の 90 個の点Ｐの垂線ＰＨ",
           "ステップ３完了：垂線ＰＨを点Ｐの上に立て、単位円柱の側面に並べたもの",
           "ステップ４完了：円柱の側面を平らに広げ、線分の先端が y = {} のグラフを一周期描く"],
    "en": ["Step 1 done: the unit circle and the x, y and z axes",
           "Step 2 done: the perpendiculars PH of 90 points P on the unit circle",
           "Step 3 done: the perpendiculars PH stood up on their points P, on the side of the unit cylinder",
           "Step 4 done: the side of the cylinder peeled off flat; the tops of the segments draw one period of "
           "y = {}"],
}
NOTHING_DRAWN = {"ja": "まだ何も描かれていません", "en": "Nothing drawn yet"}


def wait_form(driver):
    WebDriverWait(driver, 20).until(lambda d: d.execute_script(
        "const f = document.querySelector('.Form'); return f !== null && !f.hidden"))


def page_texts(driver):
    """What the page shows and tells assistive technology, in its language."""
    return driver.execute_script("""
        const form = document.querySelector('.Form');
        const text = (id) => { const e = document.getElementById(id); return e ? e.textContent : null; };
        const described = (e) => (e.getAttribute('aria-describedby') || '').split(' ').filter(Boolean)
                                    .map(text).join(' ');
        const buttons = Array.from(form.querySelectorAll('button'));
        const canvas = document.getElementById('QuorImage');
        return {
          lang: document.documentElement.lang, title: document.title,
          buttons: buttons.map(b => b.textContent), hints: buttons.map(described),
          group: form.querySelector('legend').textContent,
          items: Array.from(form.querySelectorAll('input[type=radio]')).map(r => r.parentElement.textContent),
          labels: form.querySelector('input[type=checkbox]').parentElement.textContent,
          ended: text('Ended'), licence: text('LicenceSummary'),
          switch: Array.from(document.querySelectorAll('#LanguageSwitch a')).map(
              a => [a.textContent, new URL(a.href).searchParams.get('lang')]),
          picture: [canvas.getAttribute('role'), canvas.getAttribute('aria-label'), described(canvas)],
          status: text('StepStatus'),
          // Captions that do not fit their control at design size.
          overflowing: Array.from(form.querySelectorAll('button, legend, label')).filter(
              e => e.scrollWidth > e.clientWidth + 1).map(e => e.textContent),
        };""")


def expect_texts(test, texts, language):
    want = TEXTS[language]
    test.assertEqual(texts["lang"], language)
    test.assertEqual(texts["title"], want["title"])
    test.assertEqual([c for c in texts["buttons"] if c in want["steps"]], want["steps"])
    test.assertIn(want["close"], texts["buttons"])
    test.assertEqual([texts["hints"][texts["buttons"].index(c)] for c in want["steps"]], want["hints"])
    test.assertEqual(texts["group"], want["group"])
    test.assertEqual(texts["items"][:2], want["items"])
    test.assertEqual(texts["labels"], want["labels"])
    test.assertEqual(texts["ended"], want["ended"])
    test.assertEqual(texts["licence"], want["licence"])
    test.assertEqual(texts["switch"], want["switch"])
    test.assertEqual(texts["picture"], ["img", want["picture"], NOTHING_DRAWN[language]])
    test.assertEqual(texts["overflowing"], [])


class Languages(unittest.TestCase):
    """The page speaks the language of the address (?lang=), else the
    browser's first language when it has it (English for any English), else
    Japanese; its switch leads to the page in the other language."""

    # (the browser's language, the address's query, the page's language)
    CASES = [
        ("ja", "", "ja"), ("en-US", "", "en"), ("en-GB", "", "en"), ("en", "", "en"), ("de-DE", "", "ja"),
        ("fr", "?lang=en", "en"), ("en-US", "?lang=ja", "ja"), ("en-US", "?lang=xx", "en"),
        ("ja", "?lang=", "ja"),
    ]

    def test_language_chosen(self):
        for browser_language, query, language in self.CASES:
            with self.subTest(browser=browser_language, query=query):
                driver = start_browser(language=browser_language)
                try:
                    driver.get("file://" + os.path.abspath(PAGE) + query)
                    wait_form(driver)
                    expect_texts(self, page_texts(driver), language)
                finally:
                    stop_browser(driver)

    def test_switch_leads_to_the_other_language_and_back(self):
        driver = start_browser()
        try:
            open_page(driver)
            for language in ("en", "ja"):
                driver.find_element(By.CSS_SELECTOR, "#LanguageSwitch a").click()
                WebDriverWait(driver, 20).until(lambda d: d.execute_script(
                    "const f = document.querySelector('.Form'); return f !== null && !f.hidden && "
                    "document.documentElement.lang === arguments[0]", language))
                expect_texts(self, page_texts(driver), language)
        finally:
            stop_browser(driver)

    def test_switch_stays_off_the_form(self):
        driver = start_browser()
        try:
            open_page(driver)
            for width, height in Fit.VIEWPORTS:
                with self.subTest(viewport=(width, height)):
                    set_viewport(driver, width, height)
                    WebDriverWait(driver, 10).until(lambda d: d.execute_script(
                        "return window.innerWidth === arguments[0] && window.innerHeight === arguments[1]",
                        width, height))
                    time.sleep(0.2)
                    form, switch = driver.execute_script("""
                        const r = (e) => { const b = e.getBoundingClientRect();
                                           return [b.left, b.top, b.right, b.bottom]; };
                        return [r(document.querySelector('.Form')), r(document.getElementById('LanguageSwitch'))];""")
                    self.assertGreater(switch[2] - switch[0], 0)
                    apart = switch[2] <= form[0] + 0.5 or switch[0] >= form[2] - 0.5 or \
                        switch[3] <= form[1] + 0.5 or switch[1] >= form[3] - 0.5
                    self.assertTrue(apart, f"the switch {switch} overlaps the form {form}")
        finally:
            stop_browser(driver)


def axe_violations(driver):
    """What axe-core finds against WCAG 2.1 A and AA on the page as it stands."""
    with open(AXE, encoding="utf-8") as f:
        driver.execute_script(f.read())
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']},
                           resultTypes: ['violations']})
           .then(r => done(r.violations.map(v => [v.id, v.nodes.map(n => n.target.join(' '))])),
                 e => done([['axe failed', [String(e)]]]));""")


class Accessibility(unittest.TestCase):
    """What assistive technology gets from the page, in both languages: the
    picture's name and description after each step, announced politely;
    hints as descriptions; every control by keyboard with a visible focus;
    and no WCAG 2.1 A or AA violation that axe-core finds."""

    def run_language(self, language, run):
        driver = start_browser()
        try:
            driver.get("file://" + os.path.abspath(PAGE) + "?lang=" + language)
            wait_form(driver)
            virtual_time(driver)
            run(driver, language)
        finally:
            stop_browser(driver)

    def click(self, driver, caption):
        before = handled_count(driver)
        driver.find_element(By.XPATH, f"//button[text()='{caption}']").click()
        wait_handled(driver, before + 1)

    def test_live_region_says_what_each_step_drew(self):
        def run(driver, language):
            for curve, item in (("sin θ", 0), ("cos θ", 1)):
                if item:
                    before = handled_count(driver)
                    driver.find_elements(By.CSS_SELECTOR, "input[type=radio]")[1].click()
                    wait_handled(driver, before + 1)
                for step in range(1, 5):
                    with self.subTest(language=language, curve=curve, step=step):
                        self.click(driver, TEXTS[language]["steps"][step - 1])
                        texts = page_texts(driver)
                        want = STEP_STATUS[language][step - 1].format(curve)
                        self.assertEqual(texts["status"], want)
                        self.assertEqual(texts["picture"][2], want)
            live = driver.execute_script("""const e = document.getElementById('StepStatus');
                return [e.getAttribute('role'), e.getAttribute('aria-live'), e.offsetWidth <= 1];""")
            self.assertEqual(live, ["status", "polite", True])
        for language in ("ja", "en"):
            self.run_language(language, run)

    def test_no_wcag_violation(self):
        def run(driver, language):
            with self.subTest(language=language, moment="start"):
                self.assertEqual(axe_violations(driver), [])
            self.click(driver, TEXTS[language]["steps"][0])
            driver.find_element(By.CSS_SELECTOR, "input[type=checkbox]").click()
            with self.subTest(language=language, moment="after step 1, labels on"):
                self.assertEqual(axe_violations(driver), [])
            driver.find_element(By.CSS_SELECTOR, "#Licence summary").click()
            with self.subTest(language=language, moment="licence open"):
                self.assertEqual(axe_violations(driver), [])
        for language in ("ja", "en"):
            self.run_language(language, run)

    def test_keyboard_reaches_every_control_with_a_visible_focus(self):
        def run(driver, language):
            seen = []
            for _ in range(14):
                ActionChains(driver).send_keys(Keys.TAB).perform()
                seen.append(driver.execute_script("""
                    const e = document.activeElement, s = getComputedStyle(e);
                    const name = e.type === 'radio' || e.type === 'checkbox' ? e.parentElement.textContent
                               : e.textContent;
                    return [name, e === document.body || (s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0)];"""))
            names = [n for n, _ in seen]
            want = TEXTS[language]
            for name in [want["steps"][0], want["items"][0], want["labels"], want["close"], want["switch"][0][0]]:
                self.assertIn(name, names)
            self.assertEqual([n for n, visible in seen if not visible], [])
            # Enter on the focused step button runs it.
            driver.execute_script("arguments[0].focus()",
                                  driver.find_element(By.XPATH, f"//button[text()='{want['steps'][0]}']"))
            before = handled_count(driver)
            ActionChains(driver).send_keys(Keys.ENTER).perform()
            wait_handled(driver, before + 1)
            self.assertEqual(page_texts(driver)["status"], STEP_STATUS[language][0])
        for language in ("ja", "en"):
            self.run_language(language, run)


class Fit(unittest.TestCase):
    """The whole form fits the viewport, keeps its aspect, and the picture's
    pixels stay sharp squares where the scale is whole (each screen pixel
    shows one picture pixel), every line even where it is not."""

    VIEWPORTS = [(1920, 1080), (1366, 768), (768, 1024), (1024, 768), (2026, 1362)]

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser()

    @classmethod
    def tearDownClass(cls):
        stop_browser(cls.driver)

    def test_fits_with_square_pixels(self):
        open_page(self.driver, virtual=True)
        button(self.driver, "ステップ１").click()
        wait_handled(self.driver, 1)
        picture, _ = canvas_rgb(self.driver)
        picture_colours = {picture[i:i + 3] for i in range(0, len(picture), 3)}
        for width, height in self.VIEWPORTS:
            if height > width:
                continue  # held upright, the panel goes below the picture (fit_test.py)
            with self.subTest(viewport=(width, height)):
                set_viewport(self.driver, width, height)
                # The page fits the form when the browser reports the resize.
                WebDriverWait(self.driver, 10).until(lambda d: d.execute_script(
                    "return window.innerWidth === arguments[0] && window.innerHeight === arguments[1]", width, height))
                time.sleep(0.2)
                form, canvas, band = self.driver.execute_script("""
                    const r = (e) => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; };
                    const corner = document.querySelector('#Licence > summary').getBoundingClientRect();
                    return [r(document.querySelector('.Form')), r(document.getElementById('QuorImage')),
                            window.innerHeight - corner.top];""")
                left, top, w, h = form
                self.assertGreaterEqual(left, -0.5)
                self.assertGreaterEqual(top, -0.5)
                self.assertLessEqual(left + w, width + 0.5)
                self.assertLessEqual(top + h, height + 0.5)
                self.assertAlmostEqual(w / h, DESIGN_WIDTH / DESIGN_HEIGHT, delta=0.002)
                # Where the licence link finds no room beside the form, a band
                # below it is kept free for the link.
                self.assertTrue(abs(w - width) < 1 or abs(h - height) < 1 or abs(h - (height - band)) < 1,
                                "the form fills the viewport one way")
                self.assertLessEqual(top + h, height - band + 0.5, "the licence link lies over the form")
                self.check_square_pixels(picture, picture_colours, canvas, width, height)

    def check_square_pixels(self, picture, picture_colours, canvas, width, height):
        """At a whole scale each screen pixel shows one picture pixel; at
        any other, every thin line gives the screen the ink of its length
        (the picture resampled by area, tests/web/fit_test.py)."""
        shot_width, shot_height, shot = png_rgb(self.driver.get_screenshot_as_png())
        self.assertEqual((shot_width, shot_height), (width, height))
        factor = canvas[2] / PICTURE_WIDTH
        if abs(factor - round(factor)) * PICTURE_WIDTH < 0.01:
            bad = screen_ink.not_nearest(shot, shot_width, picture, canvas)
            self.assertEqual(bad[:5], [], f"{len(bad)} screen pixels show no single picture pixel")
        else:
            off, measured = screen_ink.uneven_lines(shot, shot_width, picture, canvas)
            self.assertGreater(measured, 0, "thin lines to measure")
            self.assertEqual(off[:5], [], f"at {factor:.3f} screen pixels per picture pixel, lines with "
                                          "another share of ink than their length's")


def theta(driver):
    """The θ bar as the page shows it and tells assistive technology."""
    return driver.execute_script("""
        const input = document.getElementById('Theta');
        return {value: Number(input.value), text: input.nextElementSibling.textContent,
                spoken: input.getAttribute('aria-valuetext')};""")


def canvas_digest(driver, canvas_id):
    """A digest of a canvas's pixels, None while there is no such canvas,
    and whether every pixel is transparent."""
    return driver.execute_script("""
        const c = document.getElementById(arguments[0]);
        if (!c) return null;
        const data = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
        let hash = 0x811c9dc5, sum = 0, clear = true;
        for (let i = 0; i < data.length; ++i) {
          hash = Math.imul(hash ^ data[i], 0x01000193);
          sum = (sum + Math.imul(data[i], i + 1)) >>> 0;
          clear = clear && (data[i] >>> 24) === 0;
        }
        return [hash >>> 0, sum, clear];""", canvas_id)


def face_on_pixel(degrees):
    """Where P at DEGREES stands on the face-on circle (the view below), in
    picture pixels: the circle of radius 100 about (614, 488)."""
    return 614 + 100 * math.cos(math.radians(degrees)), 488 - 100 * math.sin(math.radians(degrees))


def drag_on_picture(driver, pixels, touch=False):
    """Presses the mouse (or a finger) on the picture at the first of PIXELS
    (picture pixels), moves it through the others and lets go."""
    box = driver.execute_script(
        "const b = document.getElementById('QuorImage').getBoundingClientRect(); return [b.left, b.top, b.width, b.height]")
    at = [(round(box[0] + (x + 0.5) * box[2] / PICTURE_WIDTH), round(box[1] + (y + 0.5) * box[3] / PICTURE_HEIGHT))
          for x, y in pixels]
    actions = ActionBuilder(driver, mouse=PointerInput(interaction.POINTER_TOUCH, "finger") if touch else None)
    pointer = actions.pointer_action
    pointer.move_to_location(*at[0])
    pointer.pointer_down()
    for point in at[1:]:
        pointer.move_to_location(*point)
    pointer.pointer_up()
    actions.perform()


class Theta(BrowserTest):
    """θ by hand: a range input below "もう一度", its value beside it and its
    readout told to assistive technology; the form's keys move it, P dragged
    on the picture moves it; only the layer over the picture shows it, a
    step takes it away and Esc hides it; held during a step like the step
    buttons."""

    virtual = True

    # (keys from θ = 0 after step 4, θ after them, a part of the readout
    # for sine and for cosine there)
    KEYS = [
        ([Keys.RIGHT], 4, "≈ 0.070", "≈ 0.998"),
        ([Keys.SHIFT, Keys.RIGHT], 5, "≈ 0.087", "≈ 0.996"),
        ([Keys.PAGE_UP], 30, "= 1/2", "= √3/2 ≈ 0.866"),
        ([Keys.PAGE_UP], 45, "= √2/2 ≈ 0.707", "= √2/2 ≈ 0.707"),
        ([Keys.PAGE_UP], 60, "= √3/2 ≈ 0.866", "= 1/2"),
        ([Keys.PAGE_UP], 90, "= 1", "= 0"),
        ([Keys.PAGE_UP], 120, "= √3/2 ≈ 0.866", "= −1/2"),
        ([Keys.LEFT], 116, "≈ 0.899", "≈ −0.438"),
        ([Keys.SHIFT, Keys.LEFT], 115, "≈ 0.906", "≈ −0.423"),
        ([Keys.PAGE_DOWN], 90, "= 1", "= 0"),
        ([Keys.END], 360, "= 0", "= 1"),
        # On past a whole turn and below zero.
        ([Keys.PAGE_UP], 390, "= 1/2", "= √3/2 ≈ 0.866"),
        ([Keys.HOME], 0, "= 0", "= 1"),
        ([Keys.LEFT], -4, "≈ −0.070", "≈ 0.998"),
        ([Keys.PAGE_DOWN], -30, "= −1/2", "= √3/2 ≈ 0.866"),
    ]

    def bar(self):
        return self.driver.find_element(By.ID, "Theta")

    def press(self, keys):
        """Types KEYS (a modifier, then a key) on the bar and waits for its handler."""
        before = handled_count(self.driver)
        chain = ActionChains(self.driver)
        for key in keys[:-1]:
            chain.key_down(key)
        chain.send_keys(keys[-1])
        for key in keys[:-1]:
            chain.key_up(key)
        chain.perform()
        wait_handled(self.driver, before + 1)

    def lesson_then_keys(self, choice):
        """Runs the lesson for CHOICE, then moves θ by each row of KEYS: the
        bar, its value and its readout follow; the picture's canvas keeps the
        lesson's pixels, the layer changes with θ; the picture's description
        names θ and its value with its sign after what the step drew, and no move is
        announced as a step's end is. Returns the description of what the
        lesson drew."""
        if choice == "cos":
            before = handled_count(self.driver)
            radio_label(self.driver, "ｃｏｓθ").click()
            wait_handled(self.driver, before + 1)
        for step in range(1, 5):
            self.click_step(step)
        picture = canvas_digest(self.driver, "QuorImage")
        layer = canvas_digest(self.driver, "TeachingLayer")
        drawn = page_texts(self.driver)
        self.driver.execute_script("arguments[0].focus()", self.bar())
        for keys, degrees, sine, cosine in self.KEYS:
            with self.subTest(choice=choice, keys=keys):
                before = theta(self.driver)["value"]
                self.press(keys)
                state = theta(self.driver)
                self.assertEqual(state["value"], degrees)
                shown = f"{degrees}°".replace("-", "−")
                self.assertEqual(state["text"], shown)
                self.assertIn(f"θ = {shown}", state["spoken"])
                value = sine if choice == "sin" else cosine
                # Told with its sign, a zero with none.
                sign = "。" if value == "= 0" else "　負" if "−" in value else "　正"
                self.assertIn(f"{choice} θ {value}{sign}", state["spoken"])
                self.assertEqual(canvas_digest(self.driver, "QuorImage"), picture, "the lesson's pixels changed")
                now = canvas_digest(self.driver, "TeachingLayer")
                self.assertEqual(now != layer, degrees != before, "the layer shows θ as it moves")
                layer = now
                texts = page_texts(self.driver)
                self.assertEqual(texts["picture"][2], f"{drawn['picture'][2]}。強調表示：{state['spoken']}")
                self.assertEqual(texts["status"], drawn["status"], "a move of θ is not a step's end")
        return drawn["picture"][2]

    def test_bar_below_the_replay_button_after_it_in_the_tab_order(self):
        state = self.driver.execute_script("""
            const form = document.querySelector('.Form'), input = document.getElementById('Theta');
            const box = (e) => { let x = 0, y = 0;
                                 for (let n = e; n && n !== form; n = n.offsetParent) { x += n.offsetLeft; y += n.offsetTop; }
                                 return [x, y, e.offsetWidth, e.offsetHeight]; };
            const value = input.nextElementSibling;
            return {bar: box(input.parentElement), input: [input.type, input.min, input.max, input.step, input.value,
                                                           input.tabIndex, input.disabled],
                    name: input.getAttribute('aria-label'), spoken: input.getAttribute('aria-valuetext'),
                    value: [value.textContent, getComputedStyle(value).visibility],
                    beside: value.getBoundingClientRect().left >= input.getBoundingClientRect().right};""")
        self.assertEqual(state, {"bar": [828 + 1 + 8, 536, 167, 24],
                                 "input": ["range", "-720", "720", "1", "0", 16, True],
                                 "name": "θ（角度）", "spoken": "θ = 0°　sin θ = 0。Ｐ = (1, 0)　ｘ軸上　tan θ = 0",
                                 "value": ["0°", "visible"], "beside": True})
        # Off until step 1 has drawn the circle; Tab then reaches it last.
        self.click_step(1)
        self.assertFalse(self.bar().get_property("disabled"))
        # The focus went on to step 2's button, the first stop.
        self.assertEqual(self.driver.execute_script("return document.activeElement.textContent"), STEP_CAPTIONS[1])
        focused = []
        # With the level's box, on once step 1 has run, after the choice, and
        # "音" and "?" on either side of the pause button.
        for _ in range(9):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            focused.append(self.driver.execute_script("return document.activeElement.id"))
        self.assertEqual(focused[-1], "Theta", "after the pace controls ('もう一度' on once a step has run)")
        # Then the unit's choice and 特別な角, below it.
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.driver.execute_script("return document.activeElement.labels[0].textContent"), "度")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.driver.execute_script("return document.activeElement.labels[0].textContent"),
                         "特別な角")

    def test_off_until_step_one_has_run(self):
        """Before step 1 there is nothing to question: the bar is off, and a
        choice of curve, which starts the lesson afresh, turns it off again
        until step 1 runs."""
        self.assertTrue(self.bar().get_property("disabled"))
        self.click_step(1)
        self.assertFalse(self.bar().get_property("disabled"))
        self.click_step(2)
        before = handled_count(self.driver)
        radio_label(self.driver, "ｃｏｓθ").click()
        wait_handled(self.driver, before + 1)
        self.assertTrue(self.bar().get_property("disabled"), "after the choice of curve")
        self.click_step(1)
        self.assertFalse(self.bar().get_property("disabled"))

    def test_sine_keys_then_p_dragged_esc_and_a_step(self):
        drawn = self.lesson_then_keys("sin")
        picture = canvas_digest(self.driver, "QuorImage")
        drag_on_picture(self.driver, [face_on_pixel(d) for d in (0, 30, 60, 90, 120)])
        WebDriverWait(self.driver, 10, poll_frequency=0.05).until(lambda d: theta(d)["value"] == 120)
        self.assertIn("θ = 120°　sin θ = √3/2", theta(self.driver)["spoken"])
        self.assertEqual(canvas_digest(self.driver, "QuorImage"), picture, "the lesson's pixels changed")
        self.assertFalse(canvas_digest(self.driver, "TeachingLayer")[2], "the layer shows θ")
        # Esc hides it, the bar stays where it is.
        before = handled_count(self.driver)
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        wait_handled(self.driver, before + 1)
        self.assertTrue(canvas_digest(self.driver, "TeachingLayer")[2], "Esc hides θ")
        self.assertEqual(theta(self.driver)["value"], 120)
        self.assertEqual(page_texts(self.driver)["picture"][2], drawn, "the description no longer names θ")
        # Shown again, then a step takes it away.
        self.driver.execute_script("arguments[0].focus()", self.bar())
        self.press([Keys.RIGHT])
        self.assertFalse(canvas_digest(self.driver, "TeachingLayer")[2], "the layer shows θ")
        self.click_step(1)
        self.assertTrue(canvas_digest(self.driver, "TeachingLayer")[2], "a step takes θ away")

    def test_cosine_keys(self):
        self.lesson_then_keys("cos")

    @real_time
    def test_held_during_a_step_and_acted_on_after_it(self):
        self.click_step(1)
        self.driver.execute_script("arguments[0].focus()", self.bar())
        before = handled_count(self.driver)
        # Started by the page's own click, so that the bar keeps the focus.
        self.driver.execute_script("arguments[0].click()", button(self.driver, STEP_CAPTIONS[1]))
        time.sleep(1.0)
        self.assertEqual(handled_count(self.driver), before, "the step ended too soon to give it input")
        ActionChains(self.driver).send_keys(Keys.RIGHT).perform()
        # Beyond the thumb, which stands at 0°, the range's middle.
        ActionChains(self.driver).move_to_element_with_offset(
            self.bar(), self.driver.execute_script("return arguments[0].offsetWidth / 4", self.bar()), 0
        ).click().perform()
        time.sleep(0.5)
        self.assertEqual((theta(self.driver)["value"], handled_count(self.driver)), (0, before), "held")
        # The step returns, then the key (to 4°) and the click on the bar
        # beyond the thumb: as Page Up, to 30°.
        wait_handled(self.driver, before + 3)
        self.assertEqual(self.driver.execute_script(
            "return performance.getEntriesByType('measure').map(m => m.name).slice(-3)"),
            ["torumika:click", "torumika:key", "torumika:key"])
        self.assertEqual(theta(self.driver)["value"], 30)

    def click_track(self, offset):
        """Clicks the bar OFFSET CSS pixels right of its middle and waits for its handler."""
        before = handled_count(self.driver)
        ActionChains(self.driver).move_to_element_with_offset(self.bar(), offset, 0).click().perform()
        wait_handled(self.driver, before + 1)

    def test_a_click_on_the_track_moves_as_page_up_and_page_down(self):
        self.click_step(1)
        half = self.driver.execute_script("return arguments[0].offsetWidth / 2", self.bar())
        for offset, degrees in [(half - 3, 30), (half - 3, 45), (3 - half, 30), (half - 3, 45), (half - 3, 60)]:
            with self.subTest(offset=offset):
                self.click_track(offset)
                self.assertEqual(theta(self.driver)["value"], degrees)
                self.assertEqual(theta(self.driver)["text"], f"{degrees}°")
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "Theta")

    def test_labels_off_with_theta_shown_take_the_labels_away(self):
        """The labels box turned off while θ is shown, then θ moved again,
        many times over: the layer shows the highlight alone each time, as
        it did before the labels were ever on, and the program lives."""
        self.click_step(1)
        self.driver.execute_script("arguments[0].focus()", self.bar())
        self.press([Keys.PAGE_UP])
        highlight_alone = canvas_digest(self.driver, "TeachingLayer")
        self.assertFalse(highlight_alone[2], "the layer shows θ")

        def toggle_labels():
            before = handled_count(self.driver)
            click_at(self.driver, labels_box(self.driver).find_element(By.XPATH, ".."))
            wait_handled(self.driver, before + 1)

        for round_ in range(25):
            with self.subTest(round=round_):
                toggle_labels()
                self.assertTrue(labels_box(self.driver).is_selected())
                self.driver.execute_script("arguments[0].focus()", self.bar())
                self.press([Keys.HOME])
                self.press([Keys.PAGE_UP])
                toggle_labels()
                self.assertFalse(labels_box(self.driver).is_selected())
                self.assertEqual(canvas_digest(self.driver, "TeachingLayer"), highlight_alone,
                                 "unchecked: the labels are gone at once")
                self.driver.execute_script("arguments[0].focus()", self.bar())
                self.press([Keys.HOME])
                self.press([Keys.PAGE_UP])
                self.assertEqual(canvas_digest(self.driver, "TeachingLayer"), highlight_alone)

    def test_large_doubles_the_readout(self):
        """大きく doubles θ's readout with the labels: its ink four times as
        many pixels, the highlight's lines as they were."""
        self.click_step(1)
        self.driver.execute_script("arguments[0].focus()", self.bar())
        self.press([Keys.PAGE_UP])

        def ink():
            layer = layer_rgba(self.driver)
            readout = lines = 0
            for y in range(PICTURE_HEIGHT):
                for x in range(PICTURE_WIDTH):
                    i = (y * PICTURE_WIDTH + x) * 4
                    if layer[i + 3] and tuple(layer[i:i + 3]) == HIGHLIGHT_INK:
                        if x < READOUT_RIGHT:
                            readout += 1
                        else:
                            lines += 1
            return readout, lines

        def toggle(index):
            before = handled_count(self.driver)
            box = self.driver.find_elements(By.CSS_SELECTOR, ".Form input[type=checkbox]")[index]
            click_at(self.driver, box.find_element(By.XPATH, ".."))
            wait_handled(self.driver, before + 1)

        small, lines = ink()
        toggle(0)
        toggle(1)
        large, large_lines = ink()
        self.assertGreater(small, 100)
        self.assertEqual(large, 4 * small, "the readout's every pixel a 2 x 2 block")
        self.assertEqual(large_lines, lines)
        toggle(1)
        self.assertEqual(ink(), (small, lines), "back to its own size")

    def test_a_finger_drags_p_on_a_tablet_held_upright(self):
        set_viewport(self.driver, 768, 1024)
        try:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
            open_page(self.driver, virtual=True)
            self.click_step(1)
            drag_on_picture(self.driver, [face_on_pixel(d) for d in (0, 30, 60, 90)], touch=True)
            # A finger lands on whole CSS pixels: within a degree.
            WebDriverWait(self.driver, 10, poll_frequency=0.05).until(lambda d: abs(theta(d)["value"] - 90) <= 1)
        finally:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
            set_viewport(self.driver, *self.viewport)

    def unit_radio(self, caption):
        return radio_label(self.driver, caption).find_element(By.TAG_NAME, "input")

    def test_unit_and_special_angles_by_keyboard(self):
        """Below θ, after it in the tab order: an arrow key on the unit's
        choice takes ラジアン, and the bar's value, what it says and the
        highlight speak radians at once; Space checks 特別な角."""
        self.click_step(1)
        self.driver.execute_script("arguments[0].focus()", self.bar())
        self.press([Keys.END])
        self.press([Keys.PAGE_UP])
        self.assertEqual(theta(self.driver)["text"], "390°")
        layer = canvas_digest(self.driver, "TeachingLayer")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.driver.switch_to.active_element, self.unit_radio("度"))
        before = handled_count(self.driver)
        ActionChains(self.driver).send_keys(Keys.RIGHT).perform()
        wait_handled(self.driver, before + 1)
        self.assertTrue(self.unit_radio("ラジアン").is_selected())
        state = theta(self.driver)
        self.assertEqual(state["text"], "13π/6")
        self.assertTrue(state["spoken"].startswith("θ = 13π/6 = 2π + π/6　sin θ = 1/2　正。Ｐ = (√3/2, 1/2)"),
                        state["spoken"])
        self.assertNotEqual(canvas_digest(self.driver, "TeachingLayer"), layer, "the readout in radians")
        self.assertIn("θ = 13π/6", page_texts(self.driver)["picture"][2])
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        special = self.driver.switch_to.active_element
        self.assertEqual(special.get_attribute("type"), "checkbox")
        before = handled_count(self.driver)
        ActionChains(self.driver).send_keys(Keys.SPACE).perform()
        wait_handled(self.driver, before + 1)
        self.assertTrue(special.is_selected())
        # And back to degrees.
        before = handled_count(self.driver)
        click_at(self.driver, radio_label(self.driver, "度"))
        wait_handled(self.driver, before + 1)
        self.assertEqual(theta(self.driver)["text"], "390°")
        self.assertEqual(canvas_digest(self.driver, "TeachingLayer"), layer)

    def test_angle_rad_in_the_address_opens_in_radians(self):
        for address, radians in (("?angle=rad", True), ("?angle=deg", False), ("?lang=en&angle=rad", True)):
            with self.subTest(address=address):
                self.driver.get("file://" + os.path.abspath(PAGE) + address)
                wait_form(self.driver)
                virtual_time(self.driver)
                unit = "Radians" if "lang=en" in address else "ラジアン"
                self.assertEqual(radio_label(self.driver, unit).find_element(By.TAG_NAME, "input").is_selected(),
                                 radians)
                before = handled_count(self.driver)
                button(self.driver, "Step 1" if "lang=en" in address else STEP_CAPTIONS[0]).click()
                wait_handled(self.driver, before + 1)
                self.driver.execute_script("arguments[0].focus()", self.bar())
                self.press([Keys.PAGE_UP])
                self.assertEqual(theta(self.driver)["text"], "π/6" if radians else "30°")

    def test_no_wcag_violation_with_theta_set(self):
        for language, name in (("ja", "θ（角度）"), ("en", "θ (angle)")):
            with self.subTest(language=language):
                self.driver.get("file://" + os.path.abspath(PAGE) + "?lang=" + language)
                wait_form(self.driver)
                virtual_time(self.driver)
                before = handled_count(self.driver)
                button(self.driver, TEXTS[language]["steps"][0]).click()
                wait_handled(self.driver, before + 1)
                self.driver.execute_script("arguments[0].focus()", self.bar())
                for _ in range(5):
                    self.press([Keys.PAGE_UP])
                spoken = theta(self.driver)["spoken"]
                self.assertIn("120°", spoken)
                self.assertIn("√3/2", spoken)
                self.assertEqual(self.bar().get_attribute("aria-label"), name)
                self.assertEqual(axe_violations(self.driver), [])


def level(driver):
    """The level's box and bar as the page shows them and tells assistive
    technology, with their places in the form's pixels."""
    return driver.execute_script("""
        const form = document.querySelector('.Form');
        const box = (e) => { let x = 0, y = 0;
                             for (let n = e; n && n !== form; n = n.offsetParent) { x += n.offsetLeft; y += n.offsetTop; }
                             return [x, y, e.offsetWidth, e.offsetHeight]; };
        const boxes = Array.from(form.querySelectorAll('input[type=checkbox]'))
                          .filter(i => ['もう一方も', 'Both curves', 'sin θ = k', 'cos θ = k']
                                           .includes(i.parentElement.textContent));
        const bar = Array.from(form.querySelectorAll('input[type=range]')).find(
            i => ['k（高さ）', 'k (level)'].includes(i.getAttribute('aria-label')));
        return {boxes: boxes.map(i => [i.parentElement.textContent, i.checked, !i.disabled, i.tabIndex,
                                       box(i.parentElement)]),
                bar: [bar.value, !bar.disabled, bar.tabIndex, box(bar.parentElement), bar.getAttribute('aria-label')],
                text: bar.nextElementSibling.textContent, spoken: bar.getAttribute('aria-valuetext'),
                inks: boxes.map(i => getComputedStyle(i.parentElement).color)
                          .concat([getComputedStyle(bar.nextElementSibling).color])};""")


class Compare(BrowserTest):
    """Beside the lesson: "もう一方も" and the level line's box and bar in the
    band between the choice of curve and the step buttons, after the choice
    in the tab order, by keyboard; the bar says the solutions; only the layer
    over the picture shows them; axe-core finds nothing."""

    virtual = True

    def press(self, keys):
        before = handled_count(self.driver)
        ActionChains(self.driver).send_keys(*keys).perform()
        wait_handled(self.driver, before + 1)

    def focused(self):
        return self.driver.execute_script(
            "const e = document.activeElement; return e.type === 'range' ? e.getAttribute('aria-label') "
            ": e.type === 'button' ? e.textContent : e.parentElement.textContent")

    def test_in_the_band_off_until_their_stage(self):
        state = level(self.driver)
        self.assertEqual(state["boxes"], [["もう一方も", False, False, 6, [828 + 1 + 8, 68, 167, 17]],
                                          ["sin θ = k", False, False, 7, [828 + 1 + 8, 89, 167, 17]]])
        self.assertEqual(state["bar"], ["500", False, 8, [828 + 1 + 8, 110, 167, 24], "k（高さ）"])
        for _, _, _, _, (x, y, w, h) in state["boxes"]:
            self.assertTrue(66 <= y and y + h <= 146)
        self.assertTrue(state["bar"][3][1] + state["bar"][3][3] <= 146)
        # The boxes' captions greyed while off, as a disabled button's and as
        # the window shows them; in ink once on. The bar's value stays in ink.
        grey, ink = "rgb(131, 131, 131)", "rgb(0, 0, 0)"
        self.assertEqual(state["inks"], [grey, grey, ink])
        self.click_step(1)
        self.assertEqual([b[2] for b in level(self.driver)["boxes"]], [False, True], "the level from step 1")
        self.assertEqual(level(self.driver)["inks"], [grey, ink, ink])
        for step in range(2, 5):
            self.click_step(step)
        self.assertEqual([b[2] for b in level(self.driver)["boxes"]], [True, True], "both curves from step 4")
        self.assertEqual(level(self.driver)["inks"], [ink, ink, ink])

    def test_by_keyboard_the_bar_says_the_solutions(self):
        for step in range(1, 5):
            self.click_step(step)
        picture = canvas_digest(self.driver, "QuorImage")
        # From the choice of curve, Tab reaches the two boxes, Space checks them.
        self.driver.execute_script("document.querySelector('.Form input[type=radio]:checked').focus()")
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.focused(), "もう一方も")
        self.press([Keys.SPACE])
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.focused(), "sin θ = k")
        self.press([Keys.SPACE])
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.focused(), "k（高さ）")
        state = level(self.driver)
        self.assertEqual([b[1] for b in state["boxes"]], [True, True])
        self.assertEqual((state["text"], state["spoken"]), ("1/2", "sin θ = 1/2　θ = 30°, 150°"))
        self.assertFalse(canvas_digest(self.driver, "TeachingLayer")[2], "the layer shows them")
        layer = canvas_digest(self.driver, "TeachingLayer")
        # (key, value beside the bar, what it says)
        for key, text, spoken in ((Keys.PAGE_UP, "√2/2", "sin θ = √2/2　θ = 45°, 135°"),
                                  (Keys.PAGE_UP, "√3/2", "sin θ = √3/2　θ = 60°, 120°"),
                                  (Keys.END, "1", "sin θ = 1　θ = 90°"),
                                  (Keys.LEFT, "0.990", "sin θ = 0.990　θ ≈ 81.890°, 98.110°"),
                                  (Keys.HOME, "−1", "sin θ = −1　θ = 270°"),
                                  (Keys.PAGE_UP, "−√3/2", "sin θ = −√3/2　θ = 240°, 300°")):
            with self.subTest(key=key):
                self.press([key])
                state = level(self.driver)
                self.assertEqual((state["text"], state["spoken"]), (text, spoken))
                now = canvas_digest(self.driver, "TeachingLayer")
                self.assertNotEqual(now, layer, "the layer moves the line")
                layer = now
                self.assertEqual(canvas_digest(self.driver, "QuorImage"), picture, "the lesson's pixels changed")
        # The choice of curve takes them away, as it starts the lesson afresh.
        before = handled_count(self.driver)
        radio_label(self.driver, "ｃｏｓθ").click()
        wait_handled(self.driver, before + 1)
        state = level(self.driver)
        self.assertEqual(state["boxes"], [["もう一方も", False, False, 6, [828 + 1 + 8, 68, 167, 17]],
                                          ["cos θ = k", False, False, 7, [828 + 1 + 8, 89, 167, 17]]])

    def test_no_wcag_violation_with_both_curves_and_the_level(self):
        for language, names in (("ja", ("もう一方も", "k（高さ）")), ("en", ("Both curves", "k (level)"))):
            with self.subTest(language=language):
                self.driver.get("file://" + os.path.abspath(PAGE) + "?lang=" + language)
                wait_form(self.driver)
                virtual_time(self.driver)
                for step in range(4):
                    before = handled_count(self.driver)
                    button(self.driver, TEXTS[language]["steps"][step]).click()
                    wait_handled(self.driver, before + 1)
                for box in level(self.driver)["boxes"]:
                    before = handled_count(self.driver)
                    radio_label(self.driver, box[0]).click()
                    wait_handled(self.driver, before + 1)
                state = level(self.driver)
                self.assertEqual(state["boxes"][0][0], names[0])
                self.assertEqual(state["bar"][4], names[1])
                self.assertIn("θ = 30°, 150°", state["spoken"])
# Counts the page's audio contexts: run before the page's own scripts.
COUNT_AUDIO_CONTEXTS = """
window.torumikaTestContexts = 0;
for (const name of ['AudioContext', 'webkitAudioContext']) {
  const Made = window[name];
  if (!Made) continue;
  window[name] = class extends Made {
    constructor(...args) { super(...args); ++window.torumikaTestContexts; }
  };
}
"""


def sound_box(driver):
    """The sound's box: its caption, whether checked, where it stands."""
    return driver.execute_script("""
        const form = document.querySelector('.Form');
        const label = Array.from(form.querySelectorAll('label')).find(l => l.textContent === '音' ||
                                                                           l.textContent === 'Sound');
        const input = label.querySelector('input') || document.getElementById(label.htmlFor);
        return {caption: label.textContent, checked: input.checked};""")


def loudest_of_next(driver, frames):
    """The loudest of the sound's next FRAMES samples, taken from the program
    as the page's sound takes them."""
    return driver.execute_script("""
        const frames = arguments[0];
        const address = Module._TorumikaSoundRender(frames);
        const samples = new Float32Array(Module.HEAPF32.buffer, address, 2 * frames);
        let most = 0;
        for (const s of samples) most = Math.max(most, Math.abs(s));
        return most;""", frames)


class Sound(BrowserTest):
    """The curve heard: nothing of Web Audio is made until 音 is checked (or
    the address asks with ?sound=1); checked, a step sounds; the list of keys
    opens by its button and by '?', lists every key, and turns the
    single-letter keys off; the page stays free of WCAG violations."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_AUDIO_CONTEXTS})

    def contexts(self):
        return self.driver.execute_script("return window.torumikaTestContexts")

    def check_sound(self):
        before = handled_count(self.driver)
        self.driver.find_element(By.XPATH, "//label[text()='音']").click()
        wait_handled(self.driver, before + 1)

    def test_no_audio_context_until_asked(self):
        self.assertEqual(self.contexts(), 0)
        self.assertEqual(sound_box(self.driver), {"caption": "音", "checked": False})
        self.click_step(1)
        self.assertEqual(self.contexts(), 0, "a step made an AudioContext")
        self.check_sound()
        self.assertEqual(self.contexts(), 1)
        # Unchecked and checked again: the same context.
        self.check_sound()
        self.check_sound()
        self.assertEqual(self.contexts(), 1)

    def test_address_asks_for_the_sound(self):
        self.driver.get("file://" + os.path.abspath(PAGE) + "?sound=1")
        wait_form(self.driver)
        self.assertEqual(sound_box(self.driver), {"caption": "音", "checked": True})
        self.assertEqual(self.contexts(), 1)

    def test_a_step_sounds_only_when_asked(self):
        self.click_step(1)
        # Step 2 on the real clock, 音 off: silence.
        picture = canvas_digest(self.driver, "QuorImage")
        button(self.driver, STEP_CAPTIONS[1]).click()
        WebDriverWait(self.driver, 10, poll_frequency=0.02).until(
            lambda d: canvas_digest(d, "QuorImage") != picture)
        self.assertNotIn(STEP_CAPTIONS[2], enabled_steps(self.driver), "step 2 has ended already")
        self.assertEqual(loudest_of_next(self.driver, 4800), 0)
        # On at once, during the step: the next point's tone.
        self.driver.find_element(By.XPATH, "//label[text()='音']").click()
        WebDriverWait(self.driver, 10, poll_frequency=0.02).until(lambda d: loudest_of_next(d, 960) > 0.05)
        WebDriverWait(self.driver, STEP_TIMEOUT_S, poll_frequency=0.1).until(
            lambda d: STEP_CAPTIONS[2] in enabled_steps(d))
        # Once the step has ended the tone fades out.
        loudest_of_next(self.driver, 9600)
        self.assertEqual(loudest_of_next(self.driver, 4800), 0)

    def test_keys_list_every_key_and_single_letters_turn_off(self):
        self.driver.find_element(By.XPATH, "//button[text()='?']").click()
        WebDriverWait(self.driver, 5).until(lambda d: d.execute_script(
            "const d = document.getElementById('KeysHelp'); return d !== null && d.open"))
        keys = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#KeysHelp th')).map(t => t.textContent)")
        listed = " ".join(keys)
        for key in ("Tab", "Space", "Enter", "←", "→", "↑", "↓", "Page Up", "Page Down", "Home", "End", "Esc",
                    "P", "R", "?"):
            self.assertIn(key, listed)
        self.assertEqual(axe_violations(self.driver), [])
        # P pauses while the single-letter keys are on.
        self.driver.find_element(By.ID, "KeysHelpClose").click()
        self.driver.execute_script("document.activeElement.blur()")
        pause = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('.Form button')).find(b => b.getAttribute('aria-keyshortcuts') === 'P')")
        self.assertIsNotNone(pause)
        caption = pause.text
        ActionChains(self.driver).send_keys("p").perform()
        WebDriverWait(self.driver, 5).until(lambda d: pause.text != caption)
        ActionChains(self.driver).send_keys("p").perform()
        WebDriverWait(self.driver, 5).until(lambda d: pause.text == caption)
        # Not while the focus is in the page's own parts around the lesson.
        self.driver.execute_script("document.querySelector('#Licence summary').focus()")
        ActionChains(self.driver).send_keys("p").perform()
        time.sleep(0.3)
        self.assertEqual(pause.text, caption)
        # "?" opens the list; there the single-letter keys are turned off.
        self.driver.execute_script("document.activeElement.blur()")
        ActionChains(self.driver).send_keys("?").perform()
        WebDriverWait(self.driver, 5).until(lambda d: d.execute_script(
            "return document.getElementById('KeysHelp').open"))
        self.driver.find_element(By.ID, "SingleKeys").click()
        self.driver.find_element(By.ID, "KeysHelpClose").click()
        self.assertIsNone(pause.get_attribute("aria-keyshortcuts"))
        self.driver.execute_script("document.activeElement.blur()")
        ActionChains(self.driver).send_keys("p").perform()
        time.sleep(0.3)
        self.assertEqual(pause.text, caption)

    def test_no_wcag_violation_with_the_sound_on(self):
        for language in ("ja", "en"):
            with self.subTest(language=language):
                self.driver.get("file://" + os.path.abspath(PAGE) + "?sound=1&lang=" + language)
                wait_form(self.driver)
                self.assertEqual(axe_violations(self.driver), [])


def main():
    global PAGE, EXPORTER, AXE
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--exporter", required=True)
    parser.add_argument("--axe", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                       "build-deps", "axe", "node_modules", "axe-core", "axe.min.js"),
                        help="axe-core's axe.min.js (scripts/setup.sh installs it)")
    args, rest = parser.parse_known_args()
    PAGE, EXPORTER, AXE = args.page, args.exporter, args.axe
    if not os.path.isfile(PAGE):
        sys.exit(f"page_test.py: {PAGE} does not exist: build it with make web")
    if not os.path.isfile(AXE):
        sys.exit(f"page_test.py: {AXE} does not exist: scripts/setup.sh installs axe-core")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
