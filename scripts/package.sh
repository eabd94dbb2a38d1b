#!/usr/bin/env bash
# Builds the Debian package: build/tallovar_<version>_amd64.deb, with the two
# programs, their documents, the desktop entry, metadata, file types, icons
# and manual pages (whatever `cmake --install` puts in place).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The build folder keeps the options it has (scripts/test.sh makes the same).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
(cd build && cpack -G DEB)
ls build/tallovar_*_amd64.deb
