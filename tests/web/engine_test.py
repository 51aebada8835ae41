#!/usr/bin/python3
"""The lesson page (build-web/torumika.html) in one browser engine (Chromium,
WebKitGTK or Firefox ESR, see engines.py): it loads from file:// without a
request or a console message and over http:// asking for nothing else, shows
the window's controls in their states, runs the lesson for sine and cosine
with the canvas equal pixel for pixel to the exporter's picture after every
step, holds a click given during a step for the control it was given to
though the viewport changes, fits the viewport (square picture pixels at a
whole scale, every line even at any other),
keeps the panel's captions sharp while and after the picture is drawn, and
"終了" ends the lesson.

usage: engine_test.py --engine ENGINE --page PAGE --exporter TORUMIKA_EXPORT [unittest args]
"""

import argparse
import base64
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engines  # noqa: E402
import screen_ink  # noqa: E402

ENGINE = PAGE = EXPORTER = None

DESIGN_WIDTH, DESIGN_HEIGHT = 1013, 657
PICTURE_WIDTH, PICTURE_HEIGHT = 828, 657
STEPS = ["ステップ１", "ステップ２", "ステップ３", "ステップ４"]
# The longest step (step 2, 9 s at its floor), with room for a loaded machine.
STEP_TIMEOUT_S = 60
# At most this much is kept free below the form for the corner links.
kCornerBand = 48


def page_url():
    # In Japanese, whatever language the browser has: the checks name the
    # Japanese captions.
    return "file://" + os.path.abspath(PAGE) + "?lang=ja"


def step_button(number):
    return f"//button[text()='{STEPS[number - 1]}']"


def radio_label(text):
    return f"//label[normalize-space(.)='{text}']"


CLOSE = "//button[text()='終了']"

STATE = """
    const form = document.querySelector('.Form');
    return {
      // The lesson's own controls: the step buttons, "終了" and the sine/cosine
      // choice (the pace controls have tests of their own).
      buttons: Array.from(form.querySelectorAll('button')).map(b => [b.textContent, !b.disabled]).filter(
          ([caption]) => caption === '終了' || caption.startsWith('ステップ')),
      radios: Array.from(form.querySelectorAll('input[type=radio]')).map(
          r => [r.parentElement.textContent, r.checked, !r.disabled]).filter(
          ([label]) => label === 'ｓｉｎθ' || label === 'ｃｏｓθ'),
      ended: !document.getElementById('Ended').hidden,
      inert: form.inert,
    };"""


def png_rgb(png):
    """A PNG's width, height and RGB bytes, decoded by ImageMagick."""
    size = subprocess.run(["convert", "png:-", "-format", "%w %h", "info:"], input=png,
                          capture_output=True, check=True).stdout.split()
    rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png,
                         capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), rgb


def rgb_of(rgba):
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)


class PageTest(unittest.TestCase):
    browser = None

    @classmethod
    def setUpClass(cls):
        cls.browser = engines.start(ENGINE, DESIGN_WIDTH, DESIGN_HEIGHT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def setUp(self):
        self.browser.set_viewport(DESIGN_WIDTH, DESIGN_HEIGHT)
        self.open()

    def open(self, virtual=False):
        """Loads the page and waits for its form; VIRTUAL: its steps then run
        on virtual time (a hook for tests that the page's script does not
        offer), for tests of pictures rather than of timing."""
        self.browser.open(page_url())
        self.browser.wait_until("const f = document.querySelector('.Form'); return f !== null && !f.hidden")
        if virtual:
            self.virtual_time()

    def virtual_time(self):
        self.browser.run("Module._TorumikaTestVirtualTime()")

    def handled(self):
        """Handlers of the user's actions (clicks and picks) that have returned."""
        return self.browser.run(
            "return performance.getEntriesByType('measure').filter(m => m.name.startsWith('torumika:')).length")

    def wait_handled(self, count):
        self.browser.wait_until(
            "return performance.getEntriesByType('measure').filter(m => m.name.startsWith('torumika:')).length"
            " >= arguments[0]", STEP_TIMEOUT_S, 0.05, count)

    def act(self, xpath, handlers=1):
        """Clicks what XPATH finds and waits for HANDLERS more handlers to return."""
        before = self.handled()
        self.browser.click(xpath)
        self.wait_handled(before + handlers)

    def state(self):
        return self.browser.run(STATE)

    def enabled_steps(self):
        return [caption for caption, enabled in self.state()["buttons"] if enabled and caption in STEPS]


class Page(PageTest):

    def test_loads_from_a_file_without_a_request_or_a_message(self):
        self.assertEqual(self.browser.load_messages(page_url()), [])
        self.open()
        self.act(step_button(1))
        loaded = self.browser.run("""
            return {resources: performance.getEntriesByType('resource').map(e => e.name),
                    title: document.title,
                    csp: document.querySelector('meta[http-equiv=Content-Security-Policy]').content};""")
        self.assertEqual(loaded["resources"], [])
        self.assertEqual(loaded["title"], "　トルミカ")
        for directive in ("default-src 'none'", "connect-src 'none'"):
            self.assertIn(directive, loaded["csp"])
        self.assertEqual(self.browser.console_errors(), [])

    def test_loads_over_http_with_no_other_request_and_no_message(self):
        folder, name = os.path.split(os.path.abspath(PAGE))
        requested = []

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def log_message(self, *args):
                requested.append(self.path)

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            url = f"http://127.0.0.1:{server.server_address[1]}/{name}?lang=ja"
            self.assertEqual(self.browser.load_messages(url), [])
            # WebKit reads the load's messages from a browser of its own, so
            # the driven browser loads the page here in every engine.
            self.browser.open(url)
            self.browser.wait_until("const f = document.querySelector('.Form'); return f !== null && !f.hidden"
                                    " && location.protocol === 'http:'")
            self.act(step_button(1))
            self.assertEqual(self.browser.console_errors(), [])
            self.assertEqual(set(requested), {"/" + name + "?lang=ja"},
                             "the page asked the server for something of its own")
        finally:
            server.shutdown()
            server.server_close()

    def test_controls_follow_the_lesson(self):
        # (action, whether a handler runs, enabled step buttons and radios afterwards)
        table = [
            (None, False, ["ステップ１"], [("ｓｉｎθ", True, True), ("ｃｏｓθ", False, True)]),
            (step_button(1), True, ["ステップ２"], [("ｓｉｎθ", True, True), ("ｃｏｓθ", False, True)]),
            (radio_label("ｃｏｓθ"), True, ["ステップ１"], [("ｓｉｎθ", False, True), ("ｃｏｓθ", True, True)]),
            (step_button(1), True, ["ステップ２"], [("ｓｉｎθ", False, True), ("ｃｏｓθ", True, True)]),
            (radio_label("ｃｏｓθ"), False, ["ステップ２"], [("ｓｉｎθ", False, True), ("ｃｏｓθ", True, True)]),
        ]
        state = self.state()
        self.assertEqual([caption for caption, _ in state["buttons"]], ["終了"] + STEPS)
        self.assertEqual((state["ended"], state["inert"]), (False, False))
        for action, handled, steps, radios in table:
            with self.subTest(action=action):
                before = self.handled()
                if action:
                    self.browser.click(action)
                if handled:
                    self.wait_handled(before + 1)
                else:
                    time.sleep(0.3)
                    self.assertEqual(self.handled(), before)
                self.assertEqual(self.enabled_steps(), steps)
                self.assertEqual([tuple(r) for r in self.state()["radios"]], radios)

    def test_a_click_on_the_theta_track_moves_as_page_up_and_page_down(self):
        """A click or a finger's tap on the θ bar's track beside the thumb, in
        every engine, goes to the next special angle that way: the engine's
        own jump to the place pressed is kept back."""
        self.act(step_button(1))
        left, top, width, height = self.browser.run(
            "const r = document.getElementById('Theta').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height];")
        presses = [("mouse", left + width - 3, 30), ("mouse", left + width - 3, 45), ("mouse", left + 3, 30),
                   ("touch", left + width - 3, 45), ("touch", left + 3, 30), ("mouse", left + 3, 0)]
        for pointer, x, degrees in presses:
            with self.subTest(pointer=pointer, x=x):
                before = self.handled()
                self.browser.perform([{"type": "pointer", "id": pointer, "parameters": {"pointerType": pointer},
                                       "actions": [{"type": "pointerMove", "x": round(x), "y": round(top + height / 2),
                                                    "origin": "viewport", "duration": 0},
                                                   {"type": "pointerDown", "button": 0},
                                                   {"type": "pointerUp", "button": 0}]}])
                self.wait_handled(before + 1)
                self.assertEqual(self.browser.run("return Number(document.getElementById('Theta').value)"), degrees)

    def test_held_click_on_the_next_step_runs_it_afterwards(self):
        self.act(step_button(1))
        before = self.handled()
        self.browser.click(step_button(2))
        time.sleep(1.0)
        self.assertEqual(self.handled(), before, "step 2 ended too soon to give it input")
        self.browser.click(step_button(3))
        self.wait_handled(before + 2)
        self.assertEqual(self.enabled_steps(), ["ステップ４"])

    def test_held_click_goes_to_its_control_though_the_viewport_changes(self):
        # (viewport when the click is given, viewport when the step ends):
        # a tablet turned, a window made taller.
        table = [((1024, 768), (768, 1024)), ((1013, 657), (1013, 1116))]
        for given, ended in table:
            with self.subTest(given=given, ended=ended):
                self.set_viewport(*given)
                self.open()
                self.act(step_button(1))
                before = self.handled()
                self.browser.click(step_button(2))
                time.sleep(0.5)
                self.browser.click(step_button(3))
                self.set_viewport(*ended)
                self.assertEqual(self.handled(), before, "step 2 ended before the viewport changed")
                self.wait_handled(before + 2)
                self.assertEqual(self.enabled_steps(), ["ステップ４"])
                # The curve's choice is untouched.
                self.assertEqual([tuple(r[:2]) for r in self.state()["radios"][:2]],
                                 [("ｓｉｎθ", True), ("ｃｏｓθ", False)])

    def set_viewport(self, width, height):
        self.browser.set_viewport(width, height)
        self.browser.wait_until("return innerWidth === arguments[0] && innerHeight === arguments[1]",
                                10, 0.05, width, height)

    def test_close_ends_the_lesson(self):
        self.act(step_button(1))
        self.act(CLOSE)
        state = self.state()
        self.assertEqual((state["ended"], state["inert"]), (True, True))
        self.assertEqual([enabled for _, enabled in state["buttons"]], [False] * 5)
        # Nothing reacts any more; a reload starts the lesson again.
        before = self.handled()
        self.browser.click(step_button(2))
        time.sleep(0.3)
        self.assertEqual(self.handled(), before)
        self.open()
        self.assertEqual(self.enabled_steps(), ["ステップ１"])

    def test_fits_with_square_pixels(self):
        self.virtual_time()
        self.act(step_button(1))
        _, _, rgba = self.browser.canvas_rgba("QuorImage")
        picture = rgb_of(rgba)
        # Landscape: a portrait viewport stacks the panel under the picture
        # (its own tests in fit_test.py).
        for width, height in [(1366, 768), (1024, 768), (2026, 1362)]:
            with self.subTest(viewport=(width, height)):
                self.browser.set_viewport(width, height)
                self.browser.wait_until("return innerWidth === arguments[0] && innerHeight === arguments[1]",
                                        10, 0.05, width, height)
                time.sleep(0.3)
                form, canvas = self.browser.run("""
                    const r = e => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; };
                    return [r(document.querySelector('.Form')), r(document.getElementById('QuorImage'))];""")
                left, top, w, h = form
                self.assertGreaterEqual(min(left, top), -0.5)
                self.assertLessEqual(left + w, width + 0.5)
                self.assertLessEqual(top + h, height + 0.5)
                self.assertAlmostEqual(w / h, DESIGN_WIDTH / DESIGN_HEIGHT, delta=0.002)
                # Or it leaves a band below it for the licence link and the
                # language switch.
                self.assertTrue(abs(w - width) < 1 or abs(h - height) < 1 or height - (top + h) < kCornerBand,
                                "the form fills the viewport one way")
                self.assertEqual(self.unlike_the_picture(picture, canvas, width, height), [])

    def test_captions_stay_sharp_during_and_after_the_steps(self):
        # The sine/cosine choice looks the same before step 1, once it has
        # drawn and while step 2 runs: at a scale above one and one below.
        # (An engine that puts the drawn picture on a layer of its own may
        # redraw the form's text beside it from a magnified copy, blurred.)
        for width, height in [(1366, 768), (800, 560)]:
            with self.subTest(viewport=(width, height)):
                self.browser.set_viewport(width, height)
                self.open()
                time.sleep(0.3)
                box = self.browser.run("""
                    const b = document.querySelector('fieldset').getBoundingClientRect();
                    return [Math.ceil(b.left), Math.ceil(b.top), Math.floor(b.right), Math.floor(b.bottom)];""")
                before = self.sharpness(box)
                self.act(step_button(1))
                time.sleep(0.3)
                self.assertGreater(self.sharpness(box), 0.95 * before, "after step 1")
                handled = self.handled()
                self.browser.click(step_button(2))
                time.sleep(1.0)
                self.assertEqual(self.handled(), handled, "step 2 ended too soon to look at it running")
                self.assertGreater(self.sharpness(box), 0.95 * before, "during step 2")
                self.wait_handled(handled + 1)

    def sharpness(self, box):
        """How sharp the screen is within BOX (left, top, right, bottom): the
        sum of the squared steps in brightness between neighbouring pixels.
        Blurring spreads each step of a letter's edge over several pixels
        and lowers it; the engines' own rounding moves it by a few parts in
        a thousand."""
        shot_width, _, shot = png_rgb(self.browser.screenshot_png())
        left, top, right, bottom = box
        grey = [[sum(shot[(y * shot_width + x) * 3:(y * shot_width + x) * 3 + 3]) for x in range(left, right)]
                for y in range(top, bottom)]
        return sum((row[x + 1] - row[x]) ** 2 for row in grey for x in range(len(row) - 1)) + sum(
            (below[x] - above[x]) ** 2 for above, below in zip(grey, grey[1:]) for x in range(len(above)))

    def unlike_the_picture(self, picture, canvas, width, height):
        """What the screen shows unlike the picture: at a whole scale, screen
        pixels inside the canvas (every third, one in from its edges) that
        show no single picture pixel near them; at any other, thin lines
        whose ink is not that of their length (resampled by area)."""
        shot_width, shot_height, shot = png_rgb(self.browser.screenshot_png())
        self.assertEqual((shot_width, shot_height), (width, height))
        factor = canvas[2] / PICTURE_WIDTH
        if abs(factor - round(factor)) * PICTURE_WIDTH < 0.01:
            return screen_ink.not_nearest(shot, shot_width, picture, canvas, step=3)[:5]
        off, measured = screen_ink.uneven_lines(shot, shot_width, picture, canvas)
        self.assertGreater(measured, 0, "thin lines to measure")
        return off[:5]


class LessonPixels(PageTest):
    """After each step the canvas holds the desktop exporter's picture."""

    @classmethod
    def setUpClass(cls):
        cls.expected = {}
        with tempfile.TemporaryDirectory() as folder:
            for choice in ("sin", "cos"):
                for step in range(1, 5):
                    path = os.path.join(folder, f"{choice}{step}.png")
                    subprocess.run([EXPORTER, "--quiet", "--choice", choice, "--steps", str(step), "--png", path],
                                   check=True)
                    with open(path, "rb") as f:
                        cls.expected[choice, step] = png_rgb(f.read())
        super().setUpClass()

    def test_lesson(self):
        for choice, radio in [("sin", None), ("cos", "ｃｏｓθ")]:
            self.open(virtual=True)
            if radio:
                self.act(radio_label(radio))
            _, _, rgba = self.browser.canvas_rgba("QuorImage")
            self.assertEqual(set(rgba[3::4]), {0}, "before step 1 the canvas is empty")
            for step in range(1, 5):
                with self.subTest(choice=choice, step=step):
                    self.act(step_button(step))
                    width, height, rgba = self.browser.canvas_rgba("QuorImage")
                    expected_width, expected_height, expected = self.expected[choice, step]
                    self.assertEqual((width, height), (expected_width, expected_height))
                    self.assertEqual(set(rgba[3::4]), {255})
                    actual = rgb_of(rgba)
                    differing = sum(actual[i:i + 3] != expected[i:i + 3] for i in range(0, len(actual), 3))
                    self.assertEqual(differing, 0, f"{choice} step {step}: pixels unlike the exporter's")


class Print(PageTest):
    """Printed (Ctrl+P), the page shows the whole form on one page."""

    def test_prints_the_whole_form_on_one_page(self):
        if ENGINE != "chromium":
            self.skipTest("printing to a PDF is Chromium's own (DevTools protocol)")
        # (viewport, the printed page in landscape)
        table = [((1920, 1080), False), ((1920, 1080), True), ((1013, 657), False), ((1013, 657), True)]
        for (width, height), landscape in table:
            with self.subTest(viewport=(width, height), landscape=landscape):
                self.browser.set_viewport(width, height)
                self.open(virtual=True)
                self.act(step_button(1))
                pdf = base64.b64decode(self.browser.driver.execute_cdp_cmd(
                    "Page.printToPDF", {"landscape": landscape})["data"])
                info = subprocess.run(["pdfinfo", "-"], input=pdf, capture_output=True, check=True).stdout
                self.assertIn(b"Pages:           1\n", info)
                png = subprocess.run(["pdftoppm", "-r", "48", "-png", "-singlefile", "-"], input=pdf,
                                     capture_output=True, check=True).stdout
                page_width, page_height, rgb = png_rgb(png)
                self.assertEqual(self.unprinted(page_width, page_height, rgb), [])

    def unprinted(self, page_width, page_height, rgb):
        """What the printed page lacks: the form's face wholly on the page at
        the design's aspect, the picture's circle in it."""
        face = bytes.fromhex("F0F0F0")
        xs, ys = [], []
        drawn = 0
        for y in range(page_height):
            for x in range(page_width):
                colour = rgb[(y * page_width + x) * 3:(y * page_width + x) * 3 + 3]
                if colour != b"\xff\xff\xff":
                    xs.append(x)
                    ys.append(y)
                if colour[2] > colour[0] + 60:
                    drawn += 1
        if not xs:
            return ["the page is blank"]
        problems = []
        left, right, top, bottom = min(xs), max(xs) + 1, min(ys), max(ys) + 1
        if right >= page_width or bottom >= page_height:
            problems.append(f"the form is cut off at the page's edge: {(left, top, right, bottom)}")
        if abs((right - left) / (bottom - top) - DESIGN_WIDTH / DESIGN_HEIGHT) > 0.03:
            problems.append(f"the printed form is not the whole form: {(left, top, right, bottom)}")
        # The panel's face at the right, beside the picture: most of its
        # pixels are the face's colour.
        panel = [rgb[(y * page_width + x) * 3:(y * page_width + x) * 3 + 3]
                 for y in range(top, bottom) for x in range(right - (right - left) // 10, right)]
        if panel.count(face) < len(panel) // 2:
            problems.append("no panel at the form's right")
        if drawn == 0:
            problems.append("no picture")
        return problems


def main():
    global ENGINE, PAGE, EXPORTER
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", choices=engines.ENGINES, required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--exporter", required=True)
    args, rest = parser.parse_known_args()
    ENGINE, PAGE, EXPORTER = args.engine, args.page, args.exporter
    if not os.path.isfile(PAGE):
        sys.exit(f"engine_test.py: {PAGE} does not exist: build it with make web")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
