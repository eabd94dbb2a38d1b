#!/usr/bin/env bash
# Times the window on the generated 1,000,000-line parts list under Xvfb:
# File > Open, Collate and Copy until the grid has painted, and scrolling.
#
#   bash bench/side-by-side/run-window.sh [LINES]
#
# Builds window/ (the whole program plus the timing program) in
# build-window-timing; the list is made as run.sh makes it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${TALLOVAR_BENCH_WORK:-${TMPDIR:-/tmp}/tallovar-side-by-side}
python=${PYTHON:-/usr/bin/python3}
lines=${1:-1000000}
build=${TALLOVAR_WINDOW_BUILD:-$root/build-window-timing}

cmake -S "$here/window" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target window-timing -j "$(nproc)" >/dev/null

mkdir -p "$work"
list=$work/parts-$lines.tab
[ -f "$list" ] || "$python" "$here/generate.py" "$lines" "$list" --seed 20240607
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/window-timing" "$list" 2>&1 |
  grep -v '^QStandardPaths:'
