#!/usr/bin/python3
"""The curve heard in the page (build-web/torumika.html) in headless Chromium:
how soon each picture of step 2 and step 4 reaches the sound (from the
picture drawn to its samples leaving Web Audio's script processor: the pull
after it, the processor's own buffer and the context's output latency), and
the step's times and the page's processor share with 音 off and on.

usage: web_sound_bench.py --page PAGE
Last lines:
  latency: moments=N median_ms=M worst_ms=W
  cost: step2_off_s=A step2_on_s=B cpu_share_off=C cpu_share_on=D
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_test  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

WATCH = """
window.benchShown = []; window.benchPulls = [];
const show = TorumikaPage.showPixels;
TorumikaPage.showPixels = function (...args) { benchShown.push(performance.now()); return show.apply(this, args); };
"""


def cpu_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {m["name"]: m["value"] for m in metrics}.get("TaskDuration", 0.0)


def run_step2(driver, sound):
    page_test.open_page(driver)
    driver.execute_script(WATCH)
    if sound:
        # Timed once the browser's audio device has started taking samples.
        driver.find_element("xpath", "//label[text()='音']").click()
        started = time.monotonic()
        WebDriverWait(driver, 20, poll_frequency=0.01).until(lambda d: d.execute_script(
            "return TorumikaPage.soundPulls() >= 2"))
        print(f"start: device_takes_after_ms={1000 * (time.monotonic() - started):.0f}")
    before = page_test.handled_count(driver)
    page_test.button(driver, page_test.STEP_CAPTIONS[0]).click()
    page_test.wait_handled(driver, before + 1)
    driver.execute_script("benchShown.length = 0;")
    cpu = cpu_seconds(driver)
    start = time.monotonic()
    page_test.button(driver, page_test.STEP_CAPTIONS[1]).click()
    WebDriverWait(driver, 60, poll_frequency=0.05).until(
        lambda d: page_test.STEP_CAPTIONS[2] in page_test.enabled_steps(d))
    wall = time.monotonic() - start
    cpu = cpu_seconds(driver) - cpu
    shown, pulls = driver.execute_script("return [benchShown, TorumikaPage.soundPullTimesForBench()]")
    return wall, cpu / wall, shown, pulls


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    page_test.PAGE = args.page
    driver = page_test.start_browser()
    try:
        driver.execute_cdp_cmd("Performance.enable", {})
        wall_off, share_off, _, _ = run_step2(driver, False)
        wall_on, share_on, shown, pulls = run_step2(driver, True)
        latency = driver.execute_script(
            "const c = TorumikaPage.soundContextForBench(); return c ? 1000 * ((c.outputLatency || 0) + c.baseLatency) : 0")
        buffer_ms = 1000 * 256 / 48000
        late = []
        j = 0
        for t in shown:
            while j < len(pulls) and pulls[j] < t:
                j += 1
            if j == len(pulls):
                break
            late.append(pulls[j] - t + buffer_ms + latency)
        print(f"step: sound=off step=2 wall_s={wall_off:.3f}")
        print(f"step: sound=on step=2 wall_s={wall_on:.3f}")
        if late:
            print(f"latency: moments={len(late)} pulls={len(pulls)} median_ms={statistics.median(late):.2f} "
                  f"worst_ms={max(late):.2f} output_latency_ms={latency:.2f}")
        else:
            print(f"latency: moments=0 pulls={len(pulls)} (the browser plays no sound here)")
        print(f"cost: step2_off_s={wall_off:.3f} step2_on_s={wall_on:.3f} cpu_share_off={share_off:.4f} "
              f"cpu_share_on={share_on:.4f}")
    finally:
        page_test.stop_browser(driver)


if __name__ == "__main__":
    main()
