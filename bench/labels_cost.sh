#!/bin/sh
# What the labels cost in the real window: lesson_realtime runs the lesson
# under Xvfb RUNS times with the labels box off and RUNS times with it on,
# alternately, and the median processor time of each step (sine and cosine
# together) is printed for both, with on over off. A step's processor time
# varies by a fifth from run to run with the X server beside it, so one run
# says little; the medians of five or more do.
#
# usage: bench/labels_cost.sh [BUILD] [RUNS]
#   BUILD   the desktop build with bench/ (default build)
#   RUNS    runs of each kind (default 5)
set -eu

BUILD=${1:-build}
RUNS=${2:-5}
[ -x "$BUILD/bench/lesson_realtime" ] || { echo "labels_cost.sh: $BUILD/bench/lesson_realtime is missing: build it" >&2; exit 1; }

OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT INT TERM
i=0
while [ "$i" -lt "$RUNS" ]; do
    for labels in off on; do
        if [ "$labels" = on ]; then flag=--labels; else flag=; fi
        # shellcheck disable=SC2086
        xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bench/lesson_realtime" --platform xcb $flag |
            sed -n "s/^step: .* step=\([234]\) .* cpu_s=\([0-9.]*\) .*/$labels \1 \2/p" >>"$OUT"
    done
    i=$((i + 1))
    echo "labels_cost: run $i of $RUNS done" >&2
done

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for step in 2 3 4; do
    off=$(awk -v s="$step" '$1 == "off" && $2 == s { print $3 }' "$OUT" | median)
    on=$(awk -v s="$step" '$1 == "on" && $2 == s { print $3 }' "$OUT" | median)
    awk -v s="$step" -v off="$off" -v on="$on" -v n="$RUNS" \
        'BEGIN { printf "labels: step=%s runs=%d cpu_off_s=%.4f cpu_on_s=%.4f on_over_off=%.3f\n", s, n * 2, off, on, on / off }'
done
