#!/usr/bin/env bash
# Builds Tallovar and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"

if [ -x build/app/tallovar ]; then
  exec build/app/tallovar "$@"
fi
# Until the window program exists: build a bill of materials from a sample list.
exec build/tools/tallovar-batch --ref 0 --sort 1 \
  open ../shared/samples/partslists/ulx3s-bottom-pos.tab collate save -
