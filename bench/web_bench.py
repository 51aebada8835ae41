#!/usr/bin/python3
"""The lesson page in Debian's headless Chromium from file://, timed:
  - the file's size and its gzip size;
  - from navigation to the first paint of the form (median of several loads);
  - each step's wall time against its floor, for sine and cosine (the time
    its click handler ran, as the page measures it);
  - the page's main-thread busy share over the lesson (Chromium's
    TaskDuration, less the bench's own DevTools commands, over wall time,
    from a click on step 1 to the end of step 4).
Exits with 1 when a figure misses its target.

usage: bench/web_bench.py [--page build-web/torumika.html] [--loads N]
"""

import argparse
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

TARGET_FILE_BYTES = 400 * 1024
TARGET_FIRST_PAINT_MS = 300
TARGET_STEP_RATIO = 1.03
TARGET_BUSY_SHARE = 0.10

# Frames and their minimum lengths: step 2 runs 90 frames of 0.1 s, step 3
# 91 of 0.01 s, step 4 89 of 0.1 s; step 1 has no frames and no floor.
STEP_FLOOR_S = {1: 0.0, 2: 90 * 0.1, 3: 91 * 0.01, 4: 89 * 0.1}
STEP_CAPTIONS = ["ステップ１", "ステップ２", "ステップ３", "ステップ４"]
CHROMIUM_ARGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
]


def start_browser():
    profile = tempfile.mkdtemp(prefix="torumika-bench-")
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for argument in CHROMIUM_ARGS + [f"--user-data-dir={profile}"]:
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 1366, "height": 768, "deviceScaleFactor": 1, "mobile": False})
    return driver, profile


def open_page(driver, url):
    driver.get(url)
    WebDriverWait(driver, 20).until(
        lambda d: d.execute_script("return performance.getEntriesByName('first-contentful-paint').length > 0"))


def first_paint_ms(driver):
    return driver.execute_script("return performance.getEntriesByName('first-contentful-paint')[0].startTime")


def handled(driver):
    return driver.execute_script(
        "return performance.getEntriesByType('measure').filter(m => m.name.startsWith('torumika:'))"
        ".map(m => m.duration)")


def run_step(driver, number):
    """Clicks the step's button and waits, without polling the page, until its
    handler has returned; its wall time in seconds."""
    driver.set_script_timeout(120)
    button = driver.find_element(By.XPATH, f"//button[text()='{STEP_CAPTIONS[number - 1]}']")
    return driver.execute_async_script("""
        const [button, done] = arguments;
        new PerformanceObserver((list, observer) => {
          const entry = list.getEntries().find(e => e.name.startsWith('torumika:'));
          if (entry) { observer.disconnect(); done(entry.duration / 1000); }
        }).observe({type: 'measure'});
        button.click();""", button)


def task_seconds(driver):
    """The page's main-thread task time so far, less what the bench's own
    DevTools commands cost it."""
    metrics = {m["name"]: m["value"] for m in driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
    return metrics["TaskDuration"] - metrics["DevToolsCommandDuration"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", default=os.path.join(os.path.dirname(__file__), "..", "build-web", "torumika.html"))
    parser.add_argument("--loads", type=int, default=7)
    args = parser.parse_args()
    if not os.path.isfile(args.page):
        sys.exit(f"web_bench.py: {args.page} does not exist: build it with make web")
    url = "file://" + os.path.abspath(args.page)
    misses = []

    with open(args.page, "rb") as f:
        data = f.read()
    size, gzip_size = len(data), len(gzip.compress(data, 9))
    print(f"file: {size / 1024:.1f} KB (gzip {gzip_size / 1024:.1f} KB), target <= {TARGET_FILE_BYTES // 1024} KB")
    if size > TARGET_FILE_BYTES:
        misses.append("file size")

    driver, profile = start_browser()
    try:
        paints = []
        for _ in range(args.loads):
            driver.get("about:blank")
            open_page(driver, url)
            paints.append(first_paint_ms(driver))
        paint = statistics.median(paints)
        print(f"first paint of the form: median {paint:.0f} ms (min {min(paints):.0f}, max {max(paints):.0f}) "
              f"over {len(paints)} loads, target <= {TARGET_FIRST_PAINT_MS} ms")
        if paint > TARGET_FIRST_PAINT_MS:
            misses.append("first paint")

        driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "timeTicks"})
        worst_ratio = 0.0
        busy_shares = []
        for choice in ("sin", "cos"):
            open_page(driver, url)
            if choice == "cos":
                before = len(handled(driver))
                driver.find_element(By.XPATH, "//label[normalize-space(.)='ｃｏｓθ']").click()
                WebDriverWait(driver, 10).until(lambda d: len(handled(d)) > before)
            busy_start, wall_start = task_seconds(driver), time.monotonic()
            for step in range(1, 5):
                wall = run_step(driver, step)
                floor = STEP_FLOOR_S[step]
                ratio = wall / floor if floor else None
                if ratio:
                    worst_ratio = max(worst_ratio, ratio)
                print(f"{choice} step {step}: {wall:.3f} s, floor {floor:.2f} s, "
                      + (f"ratio {ratio:.4f}" if ratio else "no floor"))
            busy = (task_seconds(driver) - busy_start) / (time.monotonic() - wall_start)
            busy_shares.append(busy)
            print(f"{choice} lesson: main-thread busy share {busy * 100:.1f} %")
        print(f"worst step ratio {worst_ratio:.4f}, target <= {TARGET_STEP_RATIO}")
        print(f"busy share {max(busy_shares) * 100:.1f} % (worst lesson), target <= {TARGET_BUSY_SHARE * 100:.0f} %")
        if worst_ratio > TARGET_STEP_RATIO:
            misses.append("step time")
        if max(busy_shares) > TARGET_BUSY_SHARE:
            misses.append("busy share")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    if misses:
        print("missed: " + ", ".join(misses))
        return 1
    print("all targets met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
