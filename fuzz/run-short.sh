#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build of their own) and runs each one for a
# bounded time from its seeds: the checked-in ones in fuzz/corpus/<target>/
# and ones cut from the sample files. Fails when a target crashes, leaks, hangs
# or finds a violated property; the input that did it is left in
# <build>/artifacts/ and its last lines of output are printed.
#
#   FUZZ_SECONDS    seconds per target (default 20)
#   FUZZ_BUILD_DIR  build folder (default build-fuzz)
#   FUZZ_TARGETS    the targets to run (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
samples=$root/tests/data
all_targets="fuzz_split_fields fuzz_tab_file fuzz_paste fuzz_module_positions fuzz_collate
  fuzz_copy_text fuzz_ini fuzz_whole_number fuzz_commands fuzz_delimited_text
  fuzz_references fuzz_bom_options fuzz_placement_file fuzz_compare fuzz_export
  fuzz_import_sections fuzz_workbook fuzz_aligned_columns"
targets=${FUZZ_TARGETS:-$all_targets}

if ! command -v clang++ >/dev/null; then
  echo "fuzz/run-short.sh: clang++ is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086  # the targets are words
cmake --build "$build" -j "$(nproc)" --target $targets
for t in $targets; do
  if [ ! -x "$build/$t" ]; then
    echo "fuzz/run-short.sh: $t was not built (is its code missing?)" >&2
    exit 1
  fi
done

rm -rf "$build/seeds"
python3 fuzz/make-seeds.py "$samples" "$build/seeds"
mkdir -p "$build/artifacts" "$build/logs"

failed=()
printf '%-24s %10s %10s %8s %s\n' target runs exec/s cov result
for t in $targets; do
  work=$build/corpus/$t
  mkdir -p "$work" "fuzz/corpus/$t" "$build/seeds/$t"
  log=$build/logs/$t.log
  status=0
  # New inputs go to the work folder in the build tree; the checked-in seeds
  # and the generated ones are read only.
  "$build/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    "$work" "fuzz/corpus/$t" "$build/seeds/$t" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  if [ "$status" -eq 0 ]; then
    result=ok
  else
    result="FAILED (exit $status)"
    failed+=("$t")
  fi
  printf '%-24s %10s %10s %8s %s\n' "$t" "${runs:-?}" "${speed:-?}" "${cov:-?}" "$result"
  if [ "$status" -ne 0 ]; then
    grep -E 'property violated|ERROR: |SUMMARY: |Test unit written|^    #[0-9]' "$log" | head -30 >&2 || true
    tail -5 "$log" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz/run-short.sh: failed: ${failed[*]} (inputs in $build/artifacts, logs in $build/logs)" >&2
  exit 1
fi
echo "fuzz/run-short.sh: every target ran ${seconds}s without a finding"
