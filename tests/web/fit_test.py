#!/usr/bin/python3
"""The lesson page at the sizes it is used at: embedded in a narrow column,
where a picture pixel gets less than one device pixel (the picture reduced by
area, no line lost), and on tablets and phones held upright (the panel below
the picture, touch targets of 44 CSS pixels). Nothing of the page covers the
form at any of them.

usage: fit_test.py --page PAGE --exporter TORUMIKA_EXPORT [unittest args]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.support.ui import WebDriverWait

import page_test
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


def exported_picture(steps):
    """The exporter's picture after STEPS steps of the sine, as RGB bytes."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "picture.png")
        subprocess.run([page_test.EXPORTER, "--quiet", "--choice", "sin", "--steps", str(steps), "--png", path],
                       check=True)
        with open(path, "rb") as png:
            width, height, rgb = png_rgb(png.read())
    assert (width, height) == (PICTURE_WIDTH, PICTURE_HEIGHT)
    return rgb


def run_lesson(driver, frame=None):
    """Presses the four steps in the page (inside FRAME when given) and waits for each."""
    if frame is not None:
        driver.switch_to.frame(frame)
    WebDriverWait(driver, 20).until(
        lambda d: d.execute_script("const f = document.querySelector('.Form'); return f !== null && !f.hidden"))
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
        page_test.open_page(self.driver)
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--exporter", required=True)
    args, rest = parser.parse_known_args()
    page_test.PAGE, page_test.EXPORTER = args.page, args.exporter
    if not os.path.isfile(page_test.PAGE):
        sys.exit(f"fit_test.py: {page_test.PAGE} does not exist: build it with make web")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
