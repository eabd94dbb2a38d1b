#!/usr/bin/env bash
# Times `bom` (two key columns, do-not-fit words, natural reference order)
# against the plain `collate` of the same generated parts list, and `open` +
# `save` alone as the floor; prints the median and minimum wall time and peak
# memory of each over several runs. Not part of the test command.
#
#   bash bench/bom/run.sh [LINES] [RUNS]        (default 1000000 lines, 5 runs)
#
# Environment: TALLOVAR_BATCH (a built tallovar-batch; default build/tools/
# tallovar-batch), TALLOVAR_BENCH_WORK (where the list goes; default
# /tmp/tallovar-bom-bench). The list comes from bench/side-by-side/generate.py.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
lines=${1:-1000000}
runs=${2:-5}
batch=${TALLOVAR_BATCH:-$root/build/tools/tallovar-batch}
work=${TALLOVAR_BENCH_WORK:-${TMPDIR:-/tmp}/tallovar-bom-bench}
mkdir -p "$work"
list=$work/list-$lines.tab
[ -s "$list" ] || python3 "$root/bench/side-by-side/generate.py" "$lines" "$list"
size=$(stat -c %s "$list")

measure() {  # name, then the batch words
  local name=$1
  shift
  local times=() mems=() cpus=()
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M %U %S' -o "$work/time" "$batch" "$@" >/dev/null 2>"$work/err" ||
      { cat "$work/err" >&2; exit 1; }
    read -r t m u s <"$work/time"
    times+=("$t")
    mems+=("$m")
    cpus+=("$(python3 -c "print($u + $s)")")
  done
  python3 - "$name" "$size" "${times[*]}" "${mems[*]}" "${cpus[*]}" <<'PY'
import statistics, sys
name, size = sys.argv[1], int(sys.argv[2])
t = [float(x) for x in sys.argv[3].split()]
m = [int(x) * 1024 for x in sys.argv[4].split()]
c = [float(x) for x in sys.argv[5].split()]
print(f"{name:8} wall median {statistics.median(t):6.2f} s min {min(t):6.2f} s | "
      f"cpu (user+sys) median {statistics.median(c):6.2f} s min {min(c):6.2f} s | "
      f"peak memory median {statistics.median(m) / 2**20:6.1f} MiB "
      f"({statistics.median(m) / size:4.2f}x the file)")
PY
}

echo "list: $list, $lines lines, $((size / 1048576)) MiB; $runs runs each (medians: the machine may be shared)"
measure open --ref 0 --sort 1 open "$list" save "$work/out.tab"
measure collate --ref 0 --sort 1 --skip 3 --criteria NF open "$list" collate save "$work/out.tab"
measure bom --ref 0 --key 1,2 --dnp-columns 3 --ref-order natural open "$list" bom save "$work/out.tab"
