#!/bin/sh
# The lesson's step times under load: stress-ng keeps CPUS workers busy (two
# by default, as on a shared classroom machine) for as long as the timing
# runs, while the desktop window (lesson_realtime under Xvfb) and then the
# page (web_bench.py in each of ENGINES) run the whole lesson on the real
# clock RUNS times each. For every surface it prints each step of both
# curves with the median and the worst of its ratios (wall time over floor)
# over the runs; a step within 1.10 x its floor keeps time under load.
#
# usage: bench/load_bench.sh [BUILD] [PAGE]
#   BUILD   the desktop build with bench/ (default build)
#   PAGE    the lesson page (default build-web/torumika.html)
#   CPUS=2 RUNS=5 ENGINES="chromium webkit firefox" in the environment;
#   ENGINES= (empty) times the window alone, WINDOW=0 the page alone.
set -eu

BUILD=${1:-build}
PAGE=${2:-build-web/torumika.html}
CPUS=${CPUS:-2}
RUNS=${RUNS:-5}
ENGINES=${ENGINES-chromium webkit firefox}
WINDOW=${WINDOW:-1}
HERE=$(cd "$(dirname "$0")" && pwd)

command -v stress-ng >/dev/null 2>&1 || { echo "load_bench.sh: stress-ng is missing: run scripts/setup.sh" >&2; exit 1; }
if [ "$WINDOW" = 1 ]; then
    [ -x "$BUILD/bench/lesson_realtime" ] || { echo "load_bench.sh: $BUILD/bench/lesson_realtime is missing: build it" >&2; exit 1; }
fi
if [ -n "$ENGINES" ]; then
    [ -f "$PAGE" ] || { echo "load_bench.sh: $PAGE is missing: build it with make web" >&2; exit 1; }
fi

LOGS=$(mktemp -d)
stress-ng --cpu "$CPUS" --quiet &
LOAD=$!
trap 'kill "$LOAD" 2>/dev/null; wait "$LOAD" 2>/dev/null || true; rm -rf "$LOGS"' EXIT INT TERM
echo "load: stress-ng --cpu $CPUS (pid $LOAD), $RUNS runs of each surface"

# Reads the step lines of RUNS runs (step: ... curve=C step=N ... ratio=R or
# a line of the page's with curve, step and ratio fields) and prints, for
# each curve and step, the median and the worst ratio; the last line holds
# the worst of all.
summarise() {
    awk -v surface="$1" '
        {
            curve = ""; step = ""; ratio = ""
            for (i = 1; i <= NF; i++) {
                split($i, kv, "=")
                if (kv[1] == "curve") curve = kv[2]
                else if (kv[1] == "step") step = kv[2]
                else if (kv[1] == "ratio") ratio = kv[2]
            }
            if (curve == "" || step == "" || ratio == "" || ratio == "-") next
            key = curve " " step
            if (!(key in n)) order[++keys] = key
            v[key, ++n[key]] = ratio + 0
        }
        END {
            all = 0
            for (k = 1; k <= keys; k++) {
                key = order[k]; m = n[key]
                for (i = 1; i <= m; i++) s[i] = v[key, i]
                for (i = 2; i <= m; i++) { x = s[i]; j = i - 1; while (j > 0 && s[j] > x) { s[j + 1] = s[j]; j-- } s[j + 1] = x }
                med = (m % 2) ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2
                if (s[m] > all) all = s[m]
                split(key, ks, " ")
                printf "summary: surface=%s curve=%s step=%s runs=%d median_ratio=%.4f worst_ratio=%.4f\n", surface, ks[1], ks[2], m, med, s[m]
            }
            printf "summary: surface=%s worst_ratio=%.4f within_1.10=%d\n", surface, all, all <= 1.10
        }'
}

status=0
if [ "$WINDOW" = 1 ]; then
    echo "== desktop window (lesson_realtime, xcb under Xvfb)"
    run=1
    while [ "$run" -le "$RUNS" ]; do
        xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bench/lesson_realtime" --platform xcb \
            >"$LOGS/window.$run" 2>/dev/null || status=1
        grep '^step:' "$LOGS/window.$run" | sed "s/^/run $run: /" | cut -c1-160
        run=$((run + 1))
    done
    cat "$LOGS"/window.* | grep '^step:' | summarise window
fi
for engine in $ENGINES; do
    echo "== page in $engine (web_bench.py)"
    run=1
    while [ "$run" -le "$RUNS" ]; do
        /usr/bin/python3 "$HERE/web_bench.py" --engine "$engine" --page "$PAGE" --loads 3 \
            >"$LOGS/$engine.$run" 2>&1 || status=1
        # "sin step 2: 9.001 s, floor 9.00 s, ratio 1.0004" as fields.
        sed -nE 's/^(sin|cos) step ([0-9]+): .*ratio ([0-9.]+)$/curve=\1 step=\2 ratio=\3/p' \
            "$LOGS/$engine.$run" >"$LOGS/$engine.$run.steps"
        sed "s/^/run $run: /" "$LOGS/$engine.$run.steps"
        run=$((run + 1))
    done
    cat "$LOGS/$engine".*.steps | summarise "$engine"
done
exit $status
