#!/usr/bin/env bash
# The window program under stress in a private X server: random column options,
# random clipboard texts, paste, collate, copy and close, over and over (see
# fuzz/window-stress.py). Slow (a few seconds a run), so not part of the tests.
#
#   bash fuzz/window-stress.sh [PROGRAM] [window-stress.py options...]
#   e.g. bash fuzz/window-stress.sh build/app/tallovar --runs 200 --seed 7
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/app/tallovar}
[ $# -gt 0 ] && shift
[ -x "$program" ] || { echo "no window program at $program (build it first)" >&2; exit 2; }
for tool in Xvfb xdotool xclip python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/tallovar-window-stress-XXXXXX)
# A display number nobody uses, and the server's own process to stop at the end.
display=$((100 + RANDOM % 400))
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

status=0
DISPLAY=":$display" XDG_RUNTIME_DIR="$work" python3 fuzz/window-stress.py "$program" \
  --samples "$PWD/tests/data" --work "$work" "$@" || status=$?
if [ "$status" -eq 0 ]; then
  rm -rf "$work"
else
  echo "window-stress: failed runs are kept in $work" >&2
fi
exit "$status"
