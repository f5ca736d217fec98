#!/usr/bin/env bash
# Installs what is missing, builds the game and its data set, and starts it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build -j "$(nproc)"
exec build/shell/tavik "$@"
