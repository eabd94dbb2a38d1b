#!/usr/bin/env bash
# Big inputs, run by hand (minutes, several GB of disk and memory): each case
# runs tallovar-batch under /usr/bin/time and prints its exit status, peak
# memory and time, so the limits can be read off. Not part of the tests.
#
#   bash fuzz/big-inputs.sh [BATCH]   (default: build/tools/tallovar-batch)
#   BIG_DIR=/some/folder              where the files go (default: a temp folder)
#   BIG_CASES="parts cell ..."        the cases to run (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
batch=$(realpath "${1:-build/tools/tallovar-batch}")
[ -x "$batch" ] || { echo "no tallovar-batch at $batch (build it first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
dir=${BIG_DIR:-$(mktemp -d /tmp/tallovar-big-XXXXXX)}
cases=${BIG_CASES:-"parts paste wide cell pos huge-row wide-copy"}
trap '[ -z "${BIG_DIR:-}" ] && rm -rf "$dir"' EXIT

gen() {  # gen NAME PYTHON-EXPRESSION-WRITING-TO-f
  [ -f "$dir/$1" ] || python3 -c "
import sys
f = open(sys.argv[1], 'w', newline='')
$2
f.close()" "$dir/$1"
}

# run LABEL ARGS...: the batch program's exit status, peak memory, time, and
# the first line it wrote to standard error.
run() {
  local label=$1; shift
  local status=0
  /usr/bin/time -f '%M %e' -o "$dir/time" "$batch" "$@" >"$dir/out" 2>"$dir/err" || status=$?
  read -r kb secs < <(tail -1 "$dir/time") || true
  printf '%-34s exit %s  peak %6d MB  %6.1f s  out %8d KB  %s\n' "$label" "$status" \
    "$((kb / 1024))" "$secs" "$(( $(stat -c %s "$dir/out") / 1024 ))" \
    "$(grep -v '^Command' "$dir/err" | head -1 | cut -c1-90)"
}

size() { printf '%d MB' "$(( $(stat -c %s "$dir/$1") / 1048576 ))"; }

for c in $cases; do
  case $c in
    parts)  # 12,500,000 parts (400 MB), 8 fields, 2,000 values, 10% marked NF
      gen parts.tab "
for i in range(12_500_000):
    f.write('R%d\t%dk\tC%d\t0603\t%s\tx\ty\tz\r\n' % (i, i % 2000, i % 7, 'NF' if i % 10 == 0 else 'fit'))"
      echo "parts.tab: $(size parts.tab)"
      run "open + save" open "$dir/parts.tab" save "$dir/saved.tab"
      run "open + collate + save" --ref 0 --sort 1 --skip 4 --criteria NF \
        open "$dir/parts.tab" collate save "$dir/saved.tab"
      run "open + copy (whole table)" open "$dir/parts.tab" copy ;;
    paste)
      gen parts.tab "
for i in range(12_500_000):
    f.write('R%d\t%dk\tC%d\t0603\t%s\tx\ty\tz\r\n' % (i, i % 2000, i % 7, 'NF' if i % 10 == 0 else 'fit'))"
      run "paste parts.tab" --sort 1 paste "$dir/parts.tab" save "$dir/saved.tab" ;;
    wide)  # one line of 10,000,000 fields among 100,000 short lines
      gen wide.tab "
f.write('\t'.join('f%d' % i for i in range(10_000_000)) + '\r\n')
for i in range(100_000):
    f.write('R%d\t10k\r\n' % i)"
      echo "wide.tab: $(size wide.tab)"
      run "open + save" open "$dir/wide.tab" save "$dir/saved.tab"
      run "open + collate + save" --sort 1 open "$dir/wide.tab" collate save "$dir/saved.tab" ;;
    cell)  # one cell of 1 GB
      gen cell.tab "
f.write('R1\t'); f.write('x' * (1 << 30)); f.write('\r\nR2\t10k\r\n')"
      echo "cell.tab: $(size cell.tab)"
      run "open + save" open "$dir/cell.tab" save "$dir/saved.tab"
      run "paste + save" --sort 0 paste "$dir/cell.tab" save "$dir/saved.tab" ;;
    pos)  # 3,000,000 records against a table of 1,000,000 parts
      gen table.tab "
for i in range(1_000_000):
    f.write('R%d\t%dk\r\n' % (i, i % 2000))"
      gen big.pos "
f.write('### Module positions\n## Unit = mm\n')
for i in range(3_000_000):
    f.write('R%-10d  %dk   0603   %10.4f %10.4f %8.4f  top\n' % (i, i % 2000, i / 7, i / 11, i % 360))
f.write('## End\n')"
      echo "big.pos: $(size big.pos)"
      run "open + import-pos" --keep-going open "$dir/table.tab" import-pos "$dir/big.pos" \
        save "$dir/saved.tab" ;;
    huge-row)  # a line of more than 4 GiB: refused
      gen huge.tab "
block = 'y' * (1 << 24)
f.write('R1\t')
for _ in range(257): f.write(block)
f.write('\r\n')"
      echo "huge.tab: $(size huge.tab)"
      run "open (row over 4 GiB)" open "$dir/huge.tab" ;;
    wide-copy)  # copying every column of every row: ColCount - 1 tabs per line
      gen widecopy.tab "
f.write('\t'.join('f%d' % i for i in range(1_000_000)) + '\r\n')
for i in range(100_000):
    f.write('R%d\t10k\r\n' % i)"
      run "open + copy (100 GB of tabs)" open "$dir/widecopy.tab" copy
      run "open + copy block 0..2" open "$dir/widecopy.tab" select 0 1 2 100000 copy ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done
