#!/bin/bash
# Start-up of the lesson window, measured over several runs:
#   - the time from the start of the process to the first paint of its window;
#   - the idle peak memory: the peak resident set (VmHWM) once the window has
#     been shown and left alone for a second.
#
# usage: bench/startup.sh [RUNS] [PROGRAM]     (defaults: 10, build/torumika)
#
# The window opens on a private Xvfb server, so that the numbers do not depend
# on a desktop's theme or compositor. The program reports its first paint when
# TORUMIKA_STARTUP_PROBE is set (app/StartupProbe.h). Other settings in the
# environment pass through, e.g. QT_SCALE_FACTOR=2 bench/startup.sh.
#
# Exits with 1 when the median of either figure misses its target.
set -euo pipefail

readonly kTargetStartupMs=150
readonly kTargetPeakMemoryKb=$((45 * 1024))
# How long the window is left alone before its peak memory is read.
readonly kIdleSeconds=1
# A start that takes longer than this is taken as a failure to start.
readonly kStartTimeoutSeconds=20

runs=${1:-10}
program=${2:-"$(dirname "$0")/../build/torumika"}
[ -x "$program" ] || { echo "startup.sh: $program is not a program; build it first (make build)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "startup.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# Microseconds of the system clock, from bash's own clock: no process is started.
# EPOCHREALTIME has six decimals, after the locale's decimal sign.
now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# Milliseconds from microseconds, megabytes from kilobytes, one decimal.
ms() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1000 }'; }
mb() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1024 }'; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%4s  %22s  %22s\n' run "start to first paint" "idle peak memory"
: >"$work/startup_us"
: >"$work/peak_kb"
for run in $(seq "$runs"); do
    # Nothing of the previous run may be read for this one.
    rm -f "$work/t0" "$work/stderr"
    # The clock is read in the child just before it becomes the program.
    (
        now_us >"$work/t0"
        exec env TORUMIKA_STARTUP_PROBE=1 "$program" 2>"$work/stderr"
    ) &
    app_pid=$!
    first_paint_ns=""
    deadline=$((SECONDS + kStartTimeoutSeconds))
    while [ -z "$first_paint_ns" ] && [ $SECONDS -lt $deadline ]; do
        [ -s "$work/t0" ] &&
            first_paint_ns=$(awk '$1 == "first-paint" { print $2; exit }' "$work/stderr" 2>/dev/null || true)
        [ -n "$first_paint_ns" ] || sleep 0.01
    done
    if [ -z "$first_paint_ns" ]; then
        echo "startup.sh: no first paint within ${kStartTimeoutSeconds} s; the program said:" >&2
        cat "$work/stderr" >&2
        exit 2
    fi
    sleep "$kIdleSeconds"
    peak_kb=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$app_pid/status")
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""

    startup_us=$((first_paint_ns / 1000 - $(cat "$work/t0")))
    echo "$startup_us" >>"$work/startup_us"
    echo "$peak_kb" >>"$work/peak_kb"
    printf '%4d  %19s ms  %19s MB\n' "$run" "$(ms "$startup_us")" "$(mb "$peak_kb")"
done

startup_median_us=$(median <"$work/startup_us")
startup_min_us=$(sort -n "$work/startup_us" | head -n1)
startup_max_us=$(sort -n "$work/startup_us" | tail -n1)
peak_median_kb=$(median <"$work/peak_kb")
peak_max_kb=$(sort -n "$work/peak_kb" | tail -n1)

verdict() { if awk "BEGIN { exit !($1 < $2) }"; then echo "under"; else echo "OVER"; fi; }
startup_verdict=$(verdict "$startup_median_us" $((kTargetStartupMs * 1000)))
peak_verdict=$(verdict "$peak_median_kb" "$kTargetPeakMemoryKb")
echo
printf 'start to first paint: median %s ms (min %s, max %s) over %d runs: %s the target of %d ms\n' \
    "$(ms "$startup_median_us")" "$(ms "$startup_min_us")" "$(ms "$startup_max_us")" "$runs" \
    "$startup_verdict" "$kTargetStartupMs"
printf 'idle peak memory:     median %s MB (max %s) over %d runs: %s the target of %d MB\n' \
    "$(mb "$peak_median_kb")" "$(mb "$peak_max_kb")" "$runs" "$peak_verdict" $((kTargetPeakMemoryKb / 1024))
[ "$startup_verdict" = under ] && [ "$peak_verdict" = under ]
