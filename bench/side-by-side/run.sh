#!/usr/bin/env bash
# Times tallovar-batch against datamash, Miller, sqlite3, pandas, awk and (when
# node and npm are installed) DuckDB doing the same collate job on generated
# parts lists of 10,000, 100,000 and 1,000,000 lines, with wc -l and sort as
# the floor, and prints a table per size; then reads the largest list written as fully quoted CSV: import-table
# against open of the .tab, and Miller, sqlite3 and pandas reading the CSV.
# Not part of the test command: it takes a quarter of an hour.
#
#   bash bench/side-by-side/run.sh [--sizes 10000,100000] [--runs N] [--only NAMES]
#                                  [--no-csv-read | --csv-read-only]
#
# Environment: TALLOVAR_BATCH (a built tallovar-batch; otherwise one is built
# in TALLOVAR_BENCH_BUILD, by default build-bench), TALLOVAR_BENCH_WORK (where
# the lists go, by default /tmp/tallovar-side-by-side; they are kept and made
# again only when the generator changes: about 300 MB).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${TALLOVAR_BENCH_WORK:-${TMPDIR:-/tmp}/tallovar-side-by-side}
python=${PYTHON:-/usr/bin/python3}

missing=()
for tool in datamash mlr sqlite3 gawk mawk hyperfine /usr/bin/time "$python"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
"$python" -c 'import pandas' 2>/dev/null || missing+=(python3-pandas)
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]}; run: bash scripts/install-deps.sh --bench-peers" >&2
  exit 1
fi

batch=${TALLOVAR_BATCH:-}
if [ -z "$batch" ]; then
  build=${TALLOVAR_BENCH_BUILD:-$root/build-bench}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTALLOVAR_BUILD_GUI=OFF -DTALLOVAR_BUILD_TESTS=OFF -DTALLOVAR_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target tallovar-batch -j "$(nproc)" >/dev/null
  batch=$build/tools/tallovar-batch
fi

# DuckDB, an optional peer, from the npm registry when node and npm are there.
if command -v npm >/dev/null && [ ! -d "$work/duckdb/node_modules/@duckdb/node-api" ]; then
  mkdir -p "$work/duckdb"
  npm install --silent --no-audit --no-fund --prefix "$work/duckdb" @duckdb/node-api >/dev/null 2>&1 ||
    echo "DuckDB's Node package could not be installed: it is left out" >&2
fi

exec "$python" "$here/compare.py" --batch "$batch" --work "$work" "$@"
