#!/usr/bin/python3
"""The lesson page at the sizes it is used at: embedded in a narrow column,
where a picture pixel gets less than one device pixel (the picture reduced by
area, no line lost), on tablets and phones held upright (the panel below the
picture, the step buttons first in one row, touch targets of 44 CSS pixels,
clicks held during a step though the form is scrolled), printed from any view
(the picture at full strength), and at any scale (sharp squares at a whole
factor, every line even at any other). Nothing of the page covers the form
at any of them.

usage: fit_test.py --page PAGE --exporter TORUMIKA_EXPORT --present TORUMIKA_PRESENT_SCREEN [unittest args]
"""

import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.support.ui import WebDriverWait

import page_test
import screen_ink
from page_test import (DESIGN_HEIGHT, DESIGN_WIDTH, PICTURE_HEIGHT, PICTURE_WIDTH, STEP_CAPTIONS, button,
                       handled_count, png_rgb, set_viewport, start_browser, stop_browser, wait_handled)

WHITE = b"\xff\xff\xff"
# A screen pixel lighter than this in every channel shows no line: white.
VISIBLE = 254
# The scales of the form the page is checked at, as the README's iframe gives
# them in a column of a page: every one below one device pixel per picture pixel.
REDUCED_SCALES = [0.5, 0.6, 0.75, 0.9]
# A tablet and a phone held upright, in CSS pixels.
PORTRAITS = [(768, 1024), (390, 844)]
TOUCH_TARGET = 44
CAPTION_PIXELS = 16


def exported_picture(steps, options=()):
    """The exporter's picture after STEPS steps of the sine, as RGB bytes."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "picture.png")
        subprocess.run([page_test.EXPORTER, "--quiet", "--choice", "sin", "--steps", str(steps), *options,
                        "--png", path], check=True)
        with open(path, "rb") as png:
            width, height, rgb = png_rgb(png.read())
    assert (width, height) == (PICTURE_WIDTH, PICTURE_HEIGHT)
    return rgb


def run_lesson(driver, frame=None):
    """Presses the four steps in the page (inside FRAME when given) and waits
    for each, the lesson on virtual time."""
    if frame is not None:
        driver.switch_to.frame(frame)
    WebDriverWait(driver, 20).until(
        lambda d: d.execute_script("const f = document.querySelector('.Form'); return f !== null && !f.hidden"))
    page_test.virtual_time(driver)
    for caption in STEP_CAPTIONS:
        before = handled_count(driver)
        button(driver, caption).click()
        wait_handled(driver, before + 1)
    time.sleep(0.3)
    if frame is not None:
        driver.switch_to.default_content()


def lost_pixels(shot, shot_width, picture, box):
    """Picture pixels that are not white but show as white, or nearly, on
    the screen pixel under their centre; BOX is the picture's place on the
    screen."""
    left, top, width, height = box
    scale_x, scale_y = width / PICTURE_WIDTH, height / PICTURE_HEIGHT
    lost = []
    for y in range(PICTURE_HEIGHT):
        sy = int(top + (y + 0.5) * scale_y)
        for x in range(PICTURE_WIDTH):
            i = (y * PICTURE_WIDTH + x) * 3
            if picture[i:i + 3] == WHITE:
                continue
            sx = int(left + (x + 0.5) * scale_x)
            j = (sy * shot_width + sx) * 3
            if min(shot[j:j + 3]) > VISIBLE:
                lost.append((x, y))
    return lost


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


# The page's items outside the form, and the form's box, in viewport pixels.
BOXES = """
    const r = (e) => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; };
    const shown = (s) => { const e = document.querySelector(s); return e && !e.closest('[hidden]') ? e : null; };
    return {form: r(document.querySelector('.Form')),
            picture: r(document.getElementById('QuorImage')),
            page: ['#Licence > summary', '#LanguageSwitch'].map(shown).filter((e) => e).map(r)};"""


class Reduced(unittest.TestCase):
    """The README's iframe in columns of a laptop's page: at scales 0.5 to 0.9
    every line of the final picture (each axis, the circle, each segment)
    still shows, and the page's own items stand clear of the form."""

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser(1366, 768)
        cls.picture = exported_picture(4)

    @classmethod
    def tearDownClass(cls):
        stop_browser(cls.driver)

    def test_no_line_lost_below_one_device_pixel_per_picture_pixel(self):
        folder = tempfile.mkdtemp(prefix="torumika-fit-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        host = os.path.join(folder, "host.html")
        with open(host, "w", encoding="utf-8") as out:
            out.write('<!DOCTYPE html><html><body style="margin:0;background:#fff">'
                      f'<iframe id="Lesson" src="file://{os.path.abspath(page_test.PAGE)}" title="トルミカ" '
                      'sandbox="allow-scripts" style="display:block;width:1013px;aspect-ratio:1013/657;border:0">'
                      '</iframe></body></html>')
        self.driver.get("file://" + host)
        frame = self.driver.find_element("id", "Lesson")
        run_lesson(self.driver, frame)
        for scale in REDUCED_SCALES:
            with self.subTest(scale=scale):
                self.driver.execute_script("document.getElementById('Lesson').style.width = arguments[0] + 'px'",
                                           round(DESIGN_WIDTH * scale, 1))
                time.sleep(0.5)
                self.driver.switch_to.frame(frame)
                boxes = self.driver.execute_script(BOXES)
                self.driver.switch_to.default_content()
                form_scale = boxes["form"][2] / DESIGN_WIDTH
                self.assertLess(form_scale, 1)
                self.assertGreater(form_scale, scale * 0.95)
                for item in boxes["page"]:
                    self.assertFalse(overlaps(item, boxes["form"]), f"{item} lies over the form {boxes['form']}")
                width, _, shot = png_rgb(self.driver.get_screenshot_as_png())
                # The iframe stands at the page's top-left corner.
                lost = lost_pixels(shot, width, self.picture, boxes["picture"])
                self.assertEqual(lost[:5], [], f"{len(lost)} picture pixels of a line show as white")

    def test_the_readmes_frame_shows_the_lesson_pixel_for_pixel(self):
        # The frame as README.md tells a teacher to write it, at its full width.
        readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
        with open(readme, encoding="utf-8") as text:
            words = text.read()
        start = words.index('<iframe src="torumika.html"')
        snippet = words[start:words.index("</iframe>", start) + len("</iframe>")]
        snippet = snippet.replace('src="torumika.html"',
                                  f'id="Lesson" src="file://{os.path.abspath(page_test.PAGE)}"')
        folder = tempfile.mkdtemp(prefix="torumika-fit-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        host = os.path.join(folder, "host.html")
        with open(host, "w", encoding="utf-8") as out:
            out.write(f'<!DOCTYPE html><html><body style="margin:0">{snippet}</body></html>')
        self.driver.get("file://" + host)
        frame = self.driver.find_element("id", "Lesson")
        WebDriverWait(self.driver, 10).until(lambda d: d.execute_script(
            "return arguments[0].contentDocument === null || "
            "arguments[0].contentDocument.querySelector('.Form') !== null", frame))
        time.sleep(0.5)
        self.driver.switch_to.frame(frame)
        boxes = self.driver.execute_script(BOXES)
        self.driver.switch_to.default_content()
        self.assertEqual(boxes["form"][2], DESIGN_WIDTH)
        for item in boxes["page"]:
            self.assertFalse(overlaps(item, boxes["form"]), f"{item} lies over the form {boxes['form']}")


class Portrait(unittest.TestCase):
    """A tablet and a phone held upright: the picture across the full width,
    the panel below it, step buttons and check boxes at least 44 x 44 CSS
    pixels, captions at least 16 pixels high, nothing over the form."""

    @classmethod
    def setUpClass(cls):
        cls.driver = start_browser(*PORTRAITS[0])

    @classmethod
    def tearDownClass(cls):
        stop_browser(cls.driver)

    def test_panel_below_the_full_width_picture_with_touch_targets(self):
        page_test.open_page(self.driver, virtual=True)
        for width, height in PORTRAITS:
            with self.subTest(viewport=(width, height)):
                set_viewport(self.driver, width, height)
                WebDriverWait(self.driver, 10).until(lambda d: d.execute_script(
                    "return window.innerWidth === arguments[0] && window.innerHeight === arguments[1]", width, height))
                time.sleep(0.3)
                found = self.driver.execute_script(BOXES[:BOXES.rindex("return")] + """
                    const form = document.querySelector('.Form');
                    const panel = form.querySelector(':scope > .Panel');
                    const targets = [...form.querySelectorAll('button'), ...form.querySelectorAll('label')]
                        .filter((e) => e.closest('fieldset') === null || e.tagName === 'LABEL')
                        .map((e) => ({text: e.textContent, box: r(e), font: parseFloat(getComputedStyle(e).fontSize),
                                      step: e.tagName === 'BUTTON' || e.querySelector('input[type=checkbox]') !== null}));
                    return {picture: r(document.getElementById('QuorImage')), panel: r(panel), form: r(form),
                            targets: targets,
                            page: ['#Licence > summary', '#LanguageSwitch'].map(shown).filter((e) => e).map(r)};""")
                left, top, w, h = found["picture"]
                self.assertAlmostEqual(left, 0, delta=0.5)
                self.assertAlmostEqual(top, 0, delta=0.5)
                self.assertAlmostEqual(w, width, delta=0.5)
                self.assertAlmostEqual(h, width * PICTURE_HEIGHT / PICTURE_WIDTH, delta=0.5)
                self.assertGreaterEqual(found["panel"][1], top + h - 0.5, "the panel lies below the picture")
                captions = {t["text"] for t in found["targets"]}
                for caption in STEP_CAPTIONS:
                    self.assertIn(caption, captions)
                for target in found["targets"]:
                    _, y, tw, th = target["box"]
                    if target["step"]:
                        self.assertGreaterEqual(tw, TOUCH_TARGET, target["text"])
                        self.assertGreaterEqual(th, TOUCH_TARGET, target["text"])
                    self.assertGreaterEqual(target["font"], CAPTION_PIXELS, target["text"])
                    self.assertLessEqual(y + th, height + 0.5, f"{target['text']} lies off the screen")
                for item in found["page"]:
                    self.assertFalse(overlaps(item, found["form"]), f"{item} lies over the form {found['form']}")

    def test_step_buttons_first_in_one_row_in_their_order(self):
        # Held upright, in both languages, on tablets and phones down to the
        # narrowest: the four step buttons before every other control of the
        # panel, side by side in one row, their captions within them.
        for language in ("ja", "en"):
            self.driver.get("file://" + os.path.abspath(page_test.PAGE) + "?lang=" + language)
            page_test.wait_form(self.driver)
            page_test.virtual_time(self.driver)
            captions = page_test.TEXTS[language]["steps"]
            for width, height in STEP_ROW_VIEWPORTS:
                with self.subTest(language=language, viewport=(width, height)):
                    set_viewport(self.driver, width, height)
                    WebDriverWait(self.driver, 10).until(lambda d: d.execute_script(
                        "return innerWidth === arguments[0] && innerHeight === arguments[1]", width, height))
                    time.sleep(0.2)
                    found = self.driver.execute_script("""
                        const panel = document.querySelector('.Form > .Panel');
                        const r = (e) => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; };
                        const controls = [...panel.querySelectorAll('button, fieldset, label, .TrackBar')]
                            .filter((e) => !e.closest('fieldset') || e.tagName === 'FIELDSET');
                        return {width: document.querySelector('.Form').clientWidth,
                                controls: controls.map((e) => ({text: e.tagName === 'BUTTON' ? e.textContent : '',
                                                               box: r(e), fits: e.scrollWidth <= e.clientWidth + 1}))};""")
                    steps = [c for c in found["controls"] if c["text"] in captions]
                    others = [c for c in found["controls"] if c["text"] not in captions]
                    self.assertEqual([c["text"] for c in sorted(steps, key=lambda c: c["box"][0])], captions,
                                     "the step buttons from left to right")
                    tops = {round(c["box"][1]) for c in steps}
                    self.assertEqual(len(tops), 1, f"the step buttons stand in one row: {tops}")
                    bottom = max(c["box"][1] + c["box"][3] for c in steps)
                    for other in others:
                        self.assertGreaterEqual(other["box"][1], bottom - 0.5, f"{other} stands before the steps")
                    for step in steps:
                        left, _, w, h = step["box"]
                        self.assertGreaterEqual(min(w, h), TOUCH_TARGET, step["text"])
                        self.assertLessEqual(left + w, found["width"] + 0.5, f"{step['text']} lies off the form")
                        self.assertTrue(step["fits"], f"{step['text']}'s caption runs out of its button")


# Tablets and phones held upright: an iPad (768 and 810 wide), phones.
STEP_ROW_VIEWPORTS = [(768, 1024), (810, 1080), (390, 844), (320, 480)]


def click_at_point(driver, x, y):
    """A mouse click at (X, Y) of the viewport: whatever lies there takes it."""
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(round(x), round(y))
    actions.pointer_action.click()
    actions.perform()


class Scrolled(unittest.TestCase):
    """A phone held upright, the form scrolled during a step to bring a
    control into view: a click on it is held and given to it when the step
    returns, as everywhere else."""

    # (viewport, the control's caption or the θ bar, what shows it acted)
    CASES = [
        ((320, 480), "終了", "ended"), ((320, 568), "終了", "ended"),
        ((320, 480), "Theta", "theta"), ((320, 568), "ステップ３", "step 3"),
    ]

    def test_click_given_to_a_control_scrolled_into_view_during_a_step(self):
        for viewport, control, acted in self.CASES:
            with self.subTest(viewport=viewport, control=control):
                driver = start_browser(*viewport)
                try:
                    page_test.open_page(driver)
                    self.click_steps(driver, 1)
                    before = handled_count(driver)
                    # Started by the page's own click, so that no pointer
                    # scrolls the form.
                    driver.execute_script("arguments[0].click()", button(driver, STEP_CAPTIONS[1]))
                    time.sleep(0.5)
                    target = driver.find_element("id", "Theta") if control == "Theta" else button(driver, control)
                    x, y, scrolled = driver.execute_script("""
                        arguments[0].scrollIntoView({block: 'end'});
                        const b = arguments[0].getBoundingClientRect();
                        // The θ bar beyond its thumb, which stands at 0° in the range's middle.
                        const across = arguments[0].id === 'Theta' ? 0.75 : 0.5;
                        return [b.left + b.width * across, b.top + b.height / 2,
                                document.querySelector('.Form').scrollTop];""",
                                                           target)
                    click_at_point(driver, x, y)
                    time.sleep(0.3)
                    self.assertEqual(handled_count(driver), before, "step 2 ended too soon to give it input")
                    if control != "ステップ３":
                        self.assertGreater(scrolled, 0, "the form scrolled")
                    # The step returns, then the held click acts at once.
                    wait_handled(driver, before + 1)
                    try:
                        WebDriverWait(driver, 10, poll_frequency=0.05).until(
                            lambda d: handled_count(d) >= before + 2)
                    except TimeoutException:
                        self.fail("the click was dropped")
                    state = driver.execute_script("""
                        return {ended: !document.getElementById('Ended').hidden,
                                theta: Number(document.getElementById('Theta').value),
                                steps: [...document.querySelectorAll('.Form button')].filter((b) => !b.disabled)
                                    .map((b) => b.textContent)};""")
                    if acted == "ended":
                        self.assertTrue(state["ended"])
                    elif acted == "theta":
                        # The bar beyond the thumb at 0°: as Page Up.
                        self.assertEqual(state["theta"], 30)
                    else:
                        self.assertIn("ステップ４", state["steps"])
                finally:
                    stop_browser(driver)

    @staticmethod
    def click_steps(driver, count):
        for number in range(1, count + 1):
            before = handled_count(driver)
            driver.execute_script("arguments[0].click()", button(driver, STEP_CAPTIONS[number - 1]))
            wait_handled(driver, before + 1)


def strong_red(rgb):
    """Pixels of the curve's red at full strength."""
    return sum(1 for i in range(0, len(rgb), 3) if rgb[i] >= 200 and rgb[i + 1] <= 60 and rgb[i + 2] <= 60)


class Print(unittest.TestCase):
    """Printed from a view that shows the picture reduced, the page prints
    the picture from its own pixels, its lines at full strength: as many
    pixels of full red as the picture has, printed one dot a pixel."""

    # Viewports whose view reduces the picture (to 0.63 and 0.85) and one at
    # design size.
    VIEWPORTS = [(640, 420), (860, 600), (1013, 705)]

    def test_printed_picture_at_full_strength(self):
        design = strong_red(exported_picture(4))
        for width, height in self.VIEWPORTS:
            with self.subTest(viewport=(width, height)):
                driver = start_browser(width, height)
                try:
                    page_test.open_page(driver, virtual=True)
                    Scrolled.click_steps(driver, 4)
                    pdf = base64.b64decode(driver.execute_cdp_cmd("Page.printToPDF", {})["data"])
                finally:
                    stop_browser(driver)
                # The page as printed at one dot per picture pixel, wherever
                # the page put the picture: at the pixels per inch it has there.
                with tempfile.NamedTemporaryFile(suffix=".pdf") as file:
                    file.write(pdf)
                    file.flush()
                    images = subprocess.run(["pdfimages", "-list", file.name], capture_output=True,
                                            check=True).stdout.decode().splitlines()[2:]
                ppi = [float(row.split()[12]) for row in images
                       if row.split()[3:5] == [str(PICTURE_WIDTH), str(PICTURE_HEIGHT)]]
                self.assertTrue(ppi, f"the picture is not printed from its own pixels: {images}")
                png = subprocess.run(["pdftoppm", "-r", str(ppi[0]), "-png", "-singlefile", "-"], input=pdf,
                                     capture_output=True, check=True).stdout
                _, _, rgb = png_rgb(png)
                printed = strong_red(rgb)
                self.assertGreater(printed, 0.9 * design,
                                   f"{printed:.0f} full red pixels printed for the picture's {design}")


class Even(unittest.TestCase):
    """The picture at any scale: where a picture pixel gets a whole number
    of device pixels, each shows one picture pixel, sharp, as at design
    size; where it does not, every picture pixel covers the same share of
    the screen, so that every thin line gives the screen the ink of its
    length (within 4 %) and no line looks thicker than another."""

    # (viewport, device pixels per CSS pixel): a laptop, a 1080p screen, a
    # window at 150 %, a phone (3) and an iPad (2) held upright, the iPad
    # turned (2.02 device pixels per picture pixel).
    UNEVEN = [((1366, 768), 1), ((1920, 1080), 1), ((1013, 705), 1.5), ((390, 844), 3), ((810, 1080), 2),
              ((1024, 768), 2)]
    # Whole factors: design size, twice it, design size at 200 %.
    WHOLE = [((1013, 705), 1), ((2026, 1362), 1), ((1013, 705), 2)]

    def shot(self, viewport, ratio, steps, labels=False):
        """The screen after STEPS steps at VIEWPORT and RATIO: the
        screenshot's width and RGB bytes, the picture's box in device
        pixels, whether the resampled canvas shows, and the picture's own
        pixels (with the labels' layer over them)."""
        driver = start_browser(*viewport)
        try:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": viewport[0], "height": viewport[1], "deviceScaleFactor": ratio,
                                    "mobile": False})
            page_test.open_page(driver)
            page_test.virtual_time(driver)
            if labels:
                driver.execute_script("document.querySelector('.Form input[type=checkbox]').click()")
            Scrolled.click_steps(driver, steps)
            time.sleep(0.3)
            # Where the picture is resampled, its canvas is as large as its
            # pixels: the picture shows there, a fraction of a pixel larger
            # or smaller than the picture's own canvas.
            # The factor the picture is resampled at, as the page computes it.
            box, resampled, factor = driver.execute_script("""
                const resampled = document.querySelector('canvas.Resampled');
                const shown = resampled !== null && getComputedStyle(resampled).display !== 'none';
                const b = (shown ? resampled : document.getElementById('QuorImage')).getBoundingClientRect();
                const r = devicePixelRatio;
                return [[b.left * r, b.top * r, b.width * r, b.height * r], shown,
                        shown ? Number(resampled.dataset.factor) : null];""")
            width, _, rgb = png_rgb(driver.get_screenshot_as_png())
            picture, _ = page_test.canvas_rgb(driver)
            if labels:
                picture = page_test.composed(picture, page_test.layer_rgba(driver))
            self.factor = factor
            return width, rgb, box, resampled, picture
        finally:
            stop_browser(driver)

    def test_every_line_has_its_share_at_a_scale_that_is_not_whole(self):
        cases = [(viewport, ratio, steps, False) for viewport, ratio in self.UNEVEN for steps in (2, 4)]
        cases.append(((1366, 768), 1, 4, True))
        for viewport, ratio, steps, labels in cases:
            with self.subTest(viewport=viewport, ratio=ratio, steps=steps, labels=labels):
                width, rgb, box, _, picture = self.shot(viewport, ratio, steps, labels)
                factor = box[2] / PICTURE_WIDTH
                self.assertNotAlmostEqual(factor, round(factor), delta=0.001)
                shares = screen_ink.line_shares(rgb, width, picture, box)
                self.assertGreater(len(shares), 20, "thin lines to measure")
                worst = max(shares, key=lambda s: abs(s[1] - 1))
                self.assertLess(abs(worst[1] - 1), 0.04,
                                f"at {factor:.3f} device pixels per picture pixel the line {worst[0]} "
                                f"(across, first, last, at) shows {worst[1]:.3f} of its ink")

    def test_the_screen_is_the_programs_present_at_four_and_five_thirds(self):
        """The page's screen pixels are those the window shows (PresentPicture,
        here through torumika_present_screen) of the same picture with its
        labels, every one of them. (viewport, device pixels per CSS pixel,
        steps, device pixels per picture pixel): the form at its design size
        on a screen at 4/3 and 5/3, and a laptop's screen."""
        cases = [((1013, 760), 4 / 3, 4, 4 / 3), ((1013, 760), 5 / 3, 3, 5 / 3), ((1366, 768), 1, 4, 1.1522)]
        for viewport, ratio, steps, factor in cases:
            with self.subTest(viewport=viewport, ratio=ratio, steps=steps):
                width, rgb, box, resampled, picture = self.shot(viewport, ratio, steps, labels=True)
                self.assertTrue(resampled, "the resampled canvas shows")
                self.assertAlmostEqual(self.factor, factor, delta=1e-4)
                expected = subprocess.run([PRESENT, str(PICTURE_WIDTH), str(PICTURE_HEIGHT), repr(self.factor)],
                                          input=picture, capture_output=True, check=True).stdout
                screen_width = round(PICTURE_WIDTH * self.factor)
                screen_height = round(PICTURE_HEIGHT * self.factor)
                self.assertEqual(len(expected), screen_width * screen_height * 3)
                left, top = round(box[0]), round(box[1])
                for side, pixels in zip(box, (left, top, screen_width, screen_height)):
                    self.assertAlmostEqual(side, pixels, delta=0.01, msg=f"the canvas at {box}")
                differing, first = 0, None
                for y in range(screen_height):
                    row = (top + y) * width + left
                    shown = rgb[row * 3:(row + screen_width) * 3]
                    wanted = expected[y * screen_width * 3:(y + 1) * screen_width * 3]
                    if shown != wanted:
                        for x in range(screen_width):
                            if shown[x * 3:x * 3 + 3] != wanted[x * 3:x * 3 + 3]:
                                differing += 1
                                first = first or (x, y, shown[x * 3:x * 3 + 3].hex(), wanted[x * 3:x * 3 + 3].hex())
                self.assertEqual(differing, 0,
                                 f"screen pixels unlike the window's; the first (x, y, page, window): {first}")

    def test_each_screen_pixel_one_picture_pixel_at_a_whole_scale(self):
        for viewport, ratio in self.WHOLE:
            with self.subTest(viewport=viewport, ratio=ratio):
                width, rgb, box, resampled, picture = self.shot(viewport, ratio, 2)
                self.assertAlmostEqual(box[2] / PICTURE_WIDTH, round(box[2] / PICTURE_WIDTH), delta=0.001)
                self.assertFalse(resampled, "the picture's own canvas shows")
                bad = screen_ink.not_nearest(rgb, width, picture, box)
                self.assertEqual(bad[:5], [], f"{len(bad)} screen pixels show no single picture pixel")


# The program that gives the screen of a picture (torumika_present_screen).
PRESENT = None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--exporter", required=True)
    parser.add_argument("--present", required=True)
    args, rest = parser.parse_known_args()
    page_test.PAGE, page_test.EXPORTER = args.page, args.exporter
    global PRESENT
    PRESENT = args.present
    if not os.path.isfile(page_test.PAGE):
        sys.exit(f"fit_test.py: {page_test.PAGE} does not exist: build it with make web")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
