#!/usr/bin/python3
"""The lesson page from file:// in one browser engine (Chromium, WebKitGTK or
Firefox ESR, driven as tests/web/engines.py does), timed:
  - the file's size and its gzip size;
  - from navigation to the first paint of the form (median and worst of
    several loads), and the moments on the way there: where the loader
    starts, has the WebAssembly decoded, compiled and instantiated, where
    the page has been read, the form is shown and laid out;
  - each step's wall time against its floor, for sine and cosine (the time
    its click handler ran, as the page measures it);
  - the page's main-thread busy share over the lesson (the CPU time of the
    main thread of the process that runs the page, from /proc, over wall
    time, from a click on step 1 to the end of step 4);
  - after step 4, θ moved by a key on its bar: from the key's event to the
    display frame after the new layer is on the canvas (median and worst of
    several changes).
Exits with 1 when a figure misses its target.

usage: bench/web_bench.py [--engine chromium|webkit|firefox] [--page build-web/torumika.html] [--loads N]
                          [--first-paint-only]
"""

import argparse
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import engines  # noqa: E402

TARGET_FILE_BYTES = 400 * 1024
TARGET_FIRST_PAINT_MS = 100
# Steps against their floors: Chromium keeps closer time than the others.
TARGET_STEP_RATIO = {"chromium": 1.03, "webkit": 1.05, "firefox": 1.05}
TARGET_BUSY_SHARE = 0.10
# θ moved by a key, to the frame that shows it: within one display frame.
TARGET_THETA_MS = 16
THETA_CHANGES = 50

# Frames and their minimum lengths: step 2 runs 90 frames of 0.1 s, step 3
# 91 of 0.01 s, step 4 89 of 0.1 s; step 1 has no frames and no floor.
STEP_FLOOR_S = {1: 0.0, 2: 90 * 0.1, 3: 91 * 0.01, 4: 89 * 0.1}
STEP_CAPTIONS = ["ステップ１", "ステップ２", "ステップ３", "ステップ４"]
# WebDriver's key value.
ARROW_RIGHT = "\ue014"
ARROW_LEFT = "\ue012"
PAGE_UP = "\ue00e"
PAGE_DOWN = "\ue00f"
VIEWPORT = (1366, 768)


def open_page(browser, url):
    browser.open(url)
    browser.wait_until("return performance.getEntriesByName('first-contentful-paint').length > 0")


# The moments of a load, in ms from navigation, in the order they come:
# the page's own marks (web/page/loader.js, bridge.js) and the browser's.
START_MOMENTS = [
    ("torumika-start:loader", "the loader starts"),
    ("torumika-start:decoded", "WebAssembly decoded from base64"),
    ("domInteractive", "the page read"),
    ("torumika-start:compiled", "WebAssembly unpacked and compiled"),
    ("torumika-start:instantiated", "instantiated"),
    ("torumika-start:show", "the form shown"),
    ("torumika-start:shown", "the form laid out"),
    ("first-contentful-paint", "first paint"),
]


def start_moments(browser):
    """The moments of the load just made, as {name: ms}."""
    return browser.run("""
        const moments = {domInteractive: performance.getEntriesByType('navigation')[0].domInteractive};
        for (const entry of performance.getEntriesByType('mark'))
          if (entry.name.startsWith('torumika-start:') && !(entry.name in moments)) moments[entry.name] = entry.startTime;
        moments['first-contentful-paint'] = performance.getEntriesByName('first-contentful-paint')[0].startTime;
        return moments;""")


def handled(browser):
    return browser.run("return performance.getEntriesByType('measure').filter(m => m.name.startsWith('torumika:'))"
                       ".length")


def run_step(browser, number):
    """Clicks the step's button and waits, without polling the page, until its
    handler has returned; its wall time in seconds."""
    return browser.run("""
        const button = Array.from(document.querySelectorAll('button')).find(b => b.textContent === arguments[0]);
        return new Promise(done => {
          new PerformanceObserver((list, observer) => {
            const entry = list.getEntries().find(e => e.name.startsWith('torumika:'));
            if (entry) { observer.disconnect(); done(entry.duration / 1000); }
          }).observe({type: 'measure'});
          button.click();
        });""", STEP_CAPTIONS[number - 1])


# The bench's own watch, put into the page from outside it: the time of each
# key on the θ bar, and of the display frame after the next layer put on the
# canvas (the program hands the page its layer through showLayer, and the
# page puts it on the canvas in flush, both called by name).
THETA_WATCH = """
    const page = TorumikaPage, bar = document.querySelector(arguments[0]);
    const watch = window.torumikaThetaWatch = {key: 0, layer: false, times: []};
    bar.addEventListener('keydown', () => { watch.key = performance.now(); }, true);
    const showLayer = page.showLayer, flush = page.flush;
    page.showLayer = function () { watch.layer = true; return showLayer.apply(this, arguments); };
    page.flush = function () {
      flush.apply(this, arguments);
      if (!watch.layer || !watch.key) return;
      const key = watch.key;
      watch.layer = false;
      watch.key = 0;
      requestAnimationFrame(() => watch.times.push(performance.now() - key));
    };
    bar.focus();"""


def theta_latencies(browser, changes, bar="#Theta", keys=(PAGE_UP, ARROW_RIGHT)):
    """Moves the bar BAR by KEYS in turn CHANGES times (the page stands after
    step 4): θ's from 0 by Page Up and → in turn, on past a whole turn with the
    curve continued beside the lesson's period; the time in ms from each key
    to the frame that shows its layer."""
    browser.run(THETA_WATCH, bar)
    for count in range(changes):
        browser.press(keys[count % len(keys)])
        browser.wait_until("return window.torumikaThetaWatch.times.length > arguments[0]", 10, 0.01, count)
    return browser.run("return window.torumikaThetaWatch.times")


# The level's box and "もう一方も", checked by a click as the class would.
CHECK_BESIDE = """
    for (const input of document.querySelectorAll('.Form input[type=checkbox]'))
      if (['もう一方も', 'sin θ = k', 'cos θ = k'].includes(input.parentElement.textContent) && !input.checked)
        input.click();"""
LEVEL_BAR = 'input[aria-label="k（高さ）"]'
# Up through the exact values, then down a hundredth at a time and back:
# every key moves the level.
LEVEL_KEYS = (PAGE_UP, PAGE_UP, ARROW_LEFT, ARROW_LEFT, PAGE_DOWN, PAGE_DOWN, ARROW_RIGHT, ARROW_RIGHT)


def page_cpu_seconds(browser):
    """The main-thread CPU time so far of each process that may run the page."""
    return {pid: engines.cpu_seconds(pid) for pid in browser.page_processes()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", choices=engines.ENGINES, default="chromium")
    parser.add_argument("--page", default=os.path.join(os.path.dirname(__file__), "..", "build-web", "torumika.html"))
    parser.add_argument("--loads", type=int, default=7)
    parser.add_argument("--first-paint-only", action="store_true", help="time the loads only, not the lesson")
    args = parser.parse_args()
    if not os.path.isfile(args.page):
        sys.exit(f"web_bench.py: {args.page} does not exist: build it with make web")
    # In Japanese, whatever the browser's language: the bench clicks the
    # Japanese captions.
    url = "file://" + os.path.abspath(args.page) + "?lang=ja"
    misses = []
    print(f"engine: {args.engine}, viewport {VIEWPORT[0]} x {VIEWPORT[1]}")

    with open(args.page, "rb") as f:
        data = f.read()
    size, gzip_size = len(data), len(gzip.compress(data, 9))
    print(f"file: {size / 1024:.1f} KB (gzip {gzip_size / 1024:.1f} KB), target <= {TARGET_FILE_BYTES // 1024} KB")
    if size > TARGET_FILE_BYTES:
        misses.append("file size")

    browser = engines.start(args.engine, *VIEWPORT)
    try:
        loads = []
        for _ in range(args.loads):
            browser.open("about:blank")
            open_page(browser, url)
            loads.append(start_moments(browser))
        print(f"the way to the first paint, ms from navigation over {len(loads)} loads:")
        for name, what in START_MOMENTS:
            times = [load[name] for load in loads if name in load]
            if times:
                print(f"  {what:36s} median {statistics.median(times):6.1f}  worst {max(times):6.1f}")
        paints = [load["first-contentful-paint"] for load in loads]
        paint = statistics.median(paints)
        print(f"first paint of the form: median {paint:.0f} ms (min {min(paints):.0f}, max {max(paints):.0f}) "
              f"over {len(paints)} loads, target <= {TARGET_FIRST_PAINT_MS} ms")
        if paint > TARGET_FIRST_PAINT_MS:
            misses.append("first paint")
        if args.first_paint_only:
            return report(misses)

        worst_ratio = 0.0
        busy_shares = []
        for choice in ("sin", "cos"):
            open_page(browser, url)
            if choice == "cos":
                before = handled(browser)
                browser.click("//label[normalize-space(.)='ｃｏｓθ']")
                browser.wait_until("return performance.getEntriesByType('measure')"
                                   ".filter(m => m.name.startsWith('torumika:')).length > arguments[0]",
                                   10, 0.05, before)
            busy_start, wall_start = page_cpu_seconds(browser), time.monotonic()
            for step in range(1, 5):
                wall = run_step(browser, step)
                floor = STEP_FLOOR_S[step]
                ratio = wall / floor if floor else None
                if ratio:
                    worst_ratio = max(worst_ratio, ratio)
                print(f"{choice} step {step}: {wall:.3f} s, floor {floor:.2f} s, "
                      + (f"ratio {ratio:.4f}" if ratio else "no floor"))
            busy_end, wall = page_cpu_seconds(browser), time.monotonic() - wall_start
            # The page's process is the one whose main thread did the work.
            busy = max(busy_end[pid] - busy_start.get(pid, 0.0) for pid in busy_end) / wall
            busy_shares.append(busy)
            print(f"{choice} lesson: main-thread busy share {busy * 100:.1f} %")
        # The cosine's lesson has just reached step 4.
        latencies = theta_latencies(browser, THETA_CHANGES)
        theta_ms = statistics.median(latencies)
        # The first change also makes the highlight.
        print(f"θ by a key to the frame that shows it: median {theta_ms:.1f} ms, worst {max(latencies):.1f} ms "
              f"(the first {latencies[0]:.1f} ms, the worst of the rest {max(latencies[1:]):.1f} ms) "
              f"over {len(latencies)} changes, target <= {TARGET_THETA_MS} ms (median)")
        if theta_ms > TARGET_THETA_MS:
            misses.append("θ latency")
        # Beside the lesson: the other curve and the level line shown, k
        # moved by its bar's keys, then θ with both shown.
        before = browser.run("return performance.getEntriesByType('measure')"
                             ".filter(m => m.name.startsWith('torumika:')).length")
        browser.run(CHECK_BESIDE)
        browser.wait_until("return performance.getEntriesByType('measure')"
                           ".filter(m => m.name.startsWith('torumika:')).length >= arguments[0]", 10, 0.05, before + 2)
        for what, bar, keys in (("k", LEVEL_BAR, LEVEL_KEYS), ("θ with both and k", "#Theta", (ARROW_LEFT, ARROW_RIGHT))):
            latencies = theta_latencies(browser, THETA_CHANGES, bar, keys)
            median = statistics.median(latencies)
            print(f"{what} by a key to the frame that shows it: median {median:.1f} ms, worst {max(latencies):.1f} ms "
                  f"over {len(latencies)} changes, target <= {TARGET_THETA_MS} ms (median)")
            if median > TARGET_THETA_MS:
                misses.append(f"{what} latency")
        target_ratio = TARGET_STEP_RATIO[args.engine]
        print(f"worst step ratio {worst_ratio:.4f}, target <= {target_ratio}")
        print(f"busy share {max(busy_shares) * 100:.1f} % (worst lesson), target <= {TARGET_BUSY_SHARE * 100:.0f} %")
        if worst_ratio > target_ratio:
            misses.append("step time")
        if max(busy_shares) > TARGET_BUSY_SHARE:
            misses.append("busy share")
    finally:
        browser.quit()
    return report(misses)


def report(misses):
    if misses:
        print("missed: " + ", ".join(misses))
        return 1
    print("all targets met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
