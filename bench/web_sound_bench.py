#!/usr/bin/python3
"""The curve heard in the page (build-web/torumika.html) in headless Chromium:
how soon each picture of step 2 reaches the sound, and the step's time and
the page's processor share with 音 off and on.

How soon, in two parts, each as median and worst over the step's pictures:
  to_library: from the picture drawn to its samples leaving Web Audio: the
      wait for the script processor's next pull, the processor's own buffer
      and the context's baseLatency (its graph's buffer). This is the page's
      figure.
  output_latency: the context's outputLatency, what the browser reports for
      the way on from Web Audio through the host's sound server to the
      device: the host's, not the page's, told beside it.
  pull_gap: the time between two pulls of the script processor (a pull every
      frames/rate seconds when the browser keeps pace).

usage: web_sound_bench.py --page PAGE [--runs N]
Last lines (one latency line per run, then over all runs):
  latency: run=R moments=N pulls=P to_library_median_ms=M to_library_worst_ms=W base_latency_ms=B
           output_latency_ms=O pull_gap_median_ms=G pull_gap_worst_ms=H
  latency: runs=N to_library_median_ms=M to_library_worst_ms=W (the median of the runs' medians, the worst of all)
  cost: step2_off_s=A step2_on_s=B cpu_share_off=C cpu_share_on=D (medians over the runs)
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


def one_run(driver, run):
    wall_off, share_off, _, _ = run_step2(driver, False)
    wall_on, share_on, shown, pulls = run_step2(driver, True)
    frames, rate, base_ms, output_ms = driver.execute_script(
        "const c = TorumikaPage.soundContextForBench();"
        "return [TorumikaPage.soundFramesForBench(), c ? c.sampleRate : 48000,"
        " c ? 1000 * c.baseLatency : 0, c ? 1000 * (c.outputLatency || 0) : 0]")
    buffer_ms = 1000 * frames / rate
    late = []
    j = 0
    for t in shown:
        while j < len(pulls) and pulls[j] < t:
            j += 1
        if j == len(pulls):
            break
        late.append(pulls[j] - t + buffer_ms + base_ms)
    gaps = [b - a for a, b in zip(pulls, pulls[1:])]
    print(f"step: run={run} sound=off step=2 wall_s={wall_off:.3f} cpu_share={share_off:.4f}")
    print(f"step: run={run} sound=on step=2 wall_s={wall_on:.3f} cpu_share={share_on:.4f}")
    if late:
        print(f"latency: run={run} moments={len(late)} pulls={len(pulls)} "
              f"to_library_median_ms={statistics.median(late):.2f} to_library_worst_ms={max(late):.2f} "
              f"base_latency_ms={base_ms:.2f} output_latency_ms={output_ms:.2f} "
              f"pull_gap_median_ms={statistics.median(gaps):.2f} pull_gap_worst_ms={max(gaps):.2f}")
    else:
        print(f"latency: run={run} moments=0 pulls={len(pulls)} (the browser plays no sound here)")
    return late, wall_off, wall_on, share_off, share_on


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    page_test.PAGE = args.page
    medians, worst, costs = [], 0.0, []
    for run in range(1, args.runs + 1):
        # A fresh browser for each run: one run's context does not carry over.
        driver = page_test.start_browser()
        try:
            driver.execute_cdp_cmd("Performance.enable", {})
            late, *cost = one_run(driver, run)
        finally:
            page_test.stop_browser(driver)
        costs.append(cost)
        if late:
            medians.append(statistics.median(late))
            worst = max(worst, max(late))
    if medians:
        print(f"latency: runs={len(medians)} to_library_median_ms={statistics.median(medians):.2f} "
              f"to_library_worst_ms={worst:.2f}")
    wall_off, wall_on, share_off, share_on = (statistics.median(c[i] for c in costs) for i in range(4))
    print(f"cost: step2_off_s={wall_off:.3f} step2_on_s={wall_on:.3f} cpu_share_off={share_off:.4f} "
          f"cpu_share_on={share_on:.4f}")


if __name__ == "__main__":
    main()
