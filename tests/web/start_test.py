#!/usr/bin/python3
"""How the lesson page starts, in one browser engine (see engines.py): the
program's WebAssembly is unpacked and compiled while the browser reads the
rest of the page, the stages of the start come in order to the first paint,
and in a browser without Uint8Array.fromBase64 and
WebAssembly.compileStreaming the page starts all the same and step 1 draws
the same picture (Chromium and Firefox, whose drivers can take those away before
the page's scripts run; WebKit's cannot).

usage: start_test.py --engine ENGINE --page PAGE [unittest args]
"""

import argparse
import html.parser
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engines  # noqa: E402

ENGINE = PAGE = None
DESIGN_WIDTH, DESIGN_HEIGHT = 1013, 657

# The stages the page marks, in the order they must come.
STAGES = ["loader", "decoded", "compiled", "instantiated", "show", "shown"]

# Takes the newer ways of decoding and compiling away, as an older browser
# lacks them.
WITHOUT_NEWER_APIS = "delete Uint8Array.fromBase64; delete WebAssembly.compileStreaming;"


class ScriptsAndStyles(html.parser.HTMLParser):
    """The page's script and style elements in document order, as (tag, id,
    text)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements = []
        self.open = None

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.open = [tag, dict(attrs).get("id"), ""]

    def handle_data(self, data):
        if self.open:
            self.open[2] += data

    def handle_endtag(self, tag):
        if self.open and tag == self.open[0]:
            self.elements.append(tuple(self.open))
            self.open = None


def page_url():
    return "file://" + os.path.abspath(PAGE) + "?lang=ja"


def load(browser):
    """Loads the page until the form is laid out and its first picture is on
    the canvas; the moments of the load in ms, by stage."""
    browser.open("about:blank")
    browser.open(page_url())
    browser.wait_until("return performance.getEntriesByName('first-contentful-paint').length > 0"
                       " && performance.getEntriesByName('torumika-start:shown').length > 0")
    # The picture goes onto its canvas at the latest at the next display frame.
    return browser.run("""
        return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => {
          const moments = {paint: performance.getEntriesByName('first-contentful-paint')[0].startTime};
          for (const entry of performance.getEntriesByType('mark'))
            if (entry.name.startsWith('torumika-start:')) moments[entry.name.slice(15)] = entry.startTime;
          done(moments);
        })));""")


def step_one(browser):
    """Clicks ステップ１ and waits until its handler has returned; the picture
    it leaves, as canvas_rgba gives it."""
    browser.run("""
        const button = Array.from(document.querySelectorAll('button')).find(b => b.textContent === 'ステップ１');
        return new Promise(done => {
          new PerformanceObserver((list, observer) => {
            if (list.getEntries().some(e => e.name === 'torumika:click')) { observer.disconnect(); done(); }
          }).observe({type: 'measure'});
          button.click();
        });""")
    return browser.canvas_rgba("QuorImage")


class StartTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = engines.start(ENGINE, DESIGN_WIDTH, DESIGN_HEIGHT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()

    def test_the_program_compiles_while_the_rest_is_read(self):
        with open(PAGE, encoding="utf-8") as f:
            parser = ScriptsAndStyles()
            parser.feed(f.read())
        elements = parser.elements
        kinds = []
        for tag, element_id, text in elements:
            kinds.append("wasm" if element_id == "ProgramWasm"
                         else "loader" if tag == "script" and "getElementById('ProgramWasm')" in text
                         else "page" if tag == "script" and "var TorumikaPage" in text
                         else "font" if tag == "style" and "@font-face" in text
                         else "program" if tag == "script" and "instantiateWasm" in text
                         else tag)
        for kind in ("wasm", "loader", "font", "page", "program"):
            self.assertEqual(kinds.count(kind), 1, f"{kind} in {kinds}")
        # The data block, then the loader that starts on it at once; the
        # font and the scripts are read while the WebAssembly compiles.
        self.assertEqual(kinds.index("loader"), kinds.index("wasm") + 1, kinds)
        for later in ("font", "page", "program"):
            self.assertLess(kinds.index("loader"), kinds.index(later), kinds)

    def test_the_stages_come_in_order_to_the_first_paint(self):
        moments = load(self.browser)
        self.assertEqual([stage for stage in STAGES if stage in moments], STAGES, moments)
        times = [moments[stage] for stage in STAGES]
        self.assertEqual(times, sorted(times), moments)
        self.assertLessEqual(moments["shown"], moments["paint"], moments)
        self.assertEqual(self.browser.console_errors(), [])

    def test_without_the_newer_apis_the_page_starts_the_same(self):
        if ENGINE == "webkit":
            self.skipTest("WebKit's driver runs no script before the page's own")
        self.browser.console_errors()
        load(self.browser)
        usual = step_one(self.browser)
        remove = add_script_before_page(self.browser, WITHOUT_NEWER_APIS)
        try:
            load(self.browser)
            self.assertEqual(self.browser.run("return [typeof Uint8Array.fromBase64,"
                                              " typeof WebAssembly.compileStreaming]"),
                             ["undefined", "undefined"])
            older = step_one(self.browser)
        finally:
            remove()
        self.assertEqual(usual[:2], older[:2])
        # Step 1 draws the axes and the unit circle.
        self.assertGreater(len(set(usual[2][i:i + 4] for i in range(0, len(usual[2]), 4 * 97))), 2,
                           "step 1 drew nothing")
        self.assertTrue(usual[2] == older[2], "step 1's picture differs without the newer APIs")
        self.assertEqual(self.browser.console_errors(), [])


def add_script_before_page(browser, source):
    """Runs SOURCE in every page the browser loads from now on, before the
    page's own scripts; a function that stops it."""
    if browser.name == "chromium":
        added = browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})
        return lambda: browser.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                                      {"identifier": added["identifier"]})
    added = browser.command("script.addPreloadScript", {"functionDeclaration": "() => {" + source + "}"})
    return lambda: browser.command("script.removePreloadScript", {"script": added["script"]})


def main():
    global ENGINE, PAGE
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", choices=engines.ENGINES, required=True)
    parser.add_argument("--page", required=True)
    args, rest = parser.parse_known_args()
    ENGINE, PAGE = args.engine, args.page
    if not os.path.isfile(PAGE):
        sys.exit(f"start_test.py: {PAGE} does not exist: build it with make web")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
