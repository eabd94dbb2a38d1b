#!/usr/bin/env bash
# Times `compare` of two generated parts lists (the second with 1% of its
# references changed) against `bom` on one of them, and `merge-boards` of
# 10 boards at three sizes (to see that it grows linearly); prints the median
# and minimum wall time and peak memory of each. Not part of the test command.
#
#   bash bench/compare/run.sh [LINES] [RUNS] [BOARD_LINES]
#        (default 1000000 lines, 5 runs, boards of 100000 lines)
#
# Environment: TALLOVAR_BATCH (a built tallovar-batch; default build/tools/
# tallovar-batch), TALLOVAR_BENCH_WORK (where the lists go; default
# /tmp/tallovar-compare-bench). The lists come from bench/side-by-side/generate.py.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
lines=${1:-1000000}
runs=${2:-5}
board_lines=${3:-100000}
batch=${TALLOVAR_BATCH:-$root/build/tools/tallovar-batch}
work=${TALLOVAR_BENCH_WORK:-${TMPDIR:-/tmp}/tallovar-compare-bench}
mkdir -p "$work"

# The revision: every hundredth line gets another value, with the same
# references, so 1% of the references change.
revise() {  # list, revision
  python3 - "$1" "$2" <<'PY'
import sys
with open(sys.argv[1], encoding="utf-8") as src, open(sys.argv[2], "w", encoding="utf-8") as out:
    for n, line in enumerate(src):
        if n % 100 == 50:
            cells = line.rstrip("\n").split("\t")
            cells[1] = "changed " + cells[1]
            line = "\t".join(cells) + "\n"
        out.write(line)
PY
}

list=$work/list-$lines.tab
revision=$work/list-$lines-rev.tab
[ -s "$list" ] || python3 "$root/bench/side-by-side/generate.py" "$lines" "$list"
[ -s "$revision" ] || revise "$list" "$revision"
size=$(( $(stat -c %s "$list") + $(stat -c %s "$revision") ))

measure() {  # name, the bytes memory is set against, then the batch words
  local name=$1 bytes=$2
  shift 2
  local times=() mems=()
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o "$work/time" "$batch" "$@" >/dev/null 2>"$work/err" || {
      status=$?
      # compare exits 1 when the lists differ; anything else is trouble.
      [ "$status" -eq 1 ] && [ "$name" = compare ] || { cat "$work/err" >&2; exit 1; }
    }
    # time's last line: a failed run's starts with "Command exited ...".
    read -r t m < <(tail -n 1 "$work/time")
    times+=("$t")
    mems+=("$m")
  done
  python3 - "$name" "$bytes" "${times[*]}" "${mems[*]}" <<'PY'
import statistics, sys
name, size = sys.argv[1], int(sys.argv[2])
t = [float(x) for x in sys.argv[3].split()]
m = [int(x) * 1024 for x in sys.argv[4].split()]
print(f"{name:16} wall median {statistics.median(t):6.2f} s min {min(t):6.2f} s | "
      f"peak memory median {statistics.median(m) / 2**20:6.1f} MiB "
      f"({statistics.median(m) / size:4.2f}x the input)")
PY
}

echo "lists: $list and its revision, $lines lines each, $((size / 1048576)) MiB together; $runs runs each"
measure bom "$(stat -c %s "$list")" --ref 0 --key 1,2 --dnp-columns 3 open "$list" bom save "$work/out.tab"
measure compare "$size" --ref 0 --key 1,2 --dnp-columns 3 open "$list" compare "$revision"

for each in $((board_lines / 10)) $((board_lines / 2)) "$board_lines"; do
  boards=()
  bytes=0
  for b in $(seq 10); do
    file=$work/board-$each-$b.tab
    [ -s "$file" ] || python3 "$root/bench/side-by-side/generate.py" --seed "$b" "$each" "$file"
    boards+=(--board "$file:$b:B$b")
    bytes=$((bytes + $(stat -c %s "$file")))
  done
  measure "merge 10x$each" "$bytes" --ref 0 --key 1,2 --dnp-columns 3 "${boards[@]}" \
    merge-boards save "$work/out.tab"
done
