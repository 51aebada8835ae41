#!/bin/sh
# The lesson's step times under load: stress-ng keeps CPUS workers busy (two
# by default, as on a shared classroom machine) for as long as the timing
# runs, while the desktop window (lesson_realtime under Xvfb) and then the
# page (web_bench.py in each ENGINES) run the lesson on the real clock. Each
# prints its steps against their floors; a step within 1.10 x its floor
# keeps time under load.
#
# usage: bench/load_bench.sh [BUILD] [PAGE]
#   BUILD   the desktop build with bench/ (default build)
#   PAGE    the lesson page (default build-web/torumika.html)
#   CPUS=2 ENGINES="chromium webkit firefox" in the environment
set -eu

BUILD=${1:-build}
PAGE=${2:-build-web/torumika.html}
CPUS=${CPUS:-2}
ENGINES=${ENGINES:-chromium webkit firefox}
HERE=$(cd "$(dirname "$0")" && pwd)

command -v stress-ng >/dev/null 2>&1 || { echo "load_bench.sh: stress-ng is missing: run scripts/setup.sh" >&2; exit 1; }
[ -x "$BUILD/bench/lesson_realtime" ] || { echo "load_bench.sh: $BUILD/bench/lesson_realtime is missing: build it" >&2; exit 1; }
[ -f "$PAGE" ] || { echo "load_bench.sh: $PAGE is missing: build it with make web" >&2; exit 1; }

stress-ng --cpu "$CPUS" --quiet &
LOAD=$!
trap 'kill "$LOAD" 2>/dev/null; wait "$LOAD" 2>/dev/null || true' EXIT INT TERM
echo "load: stress-ng --cpu $CPUS (pid $LOAD)"

status=0
echo "== desktop window (lesson_realtime, xcb under Xvfb)"
xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bench/lesson_realtime" --platform xcb || status=1
for engine in $ENGINES; do
    echo "== page in $engine (web_bench.py)"
    /usr/bin/python3 "$HERE/web_bench.py" --engine "$engine" --page "$PAGE" --loads 3 || status=1
done
exit $status
