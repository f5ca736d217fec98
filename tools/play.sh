#!/usr/bin/env bash
# Installs what is missing, builds the game and its data set, and starts it.
# "--windowed" plays in a window instead of fullscreen (the same as TAVIK_WINDOWED=1).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
for arg in "$@"; do
  case "$arg" in
    --windowed) export TAVIK_WINDOWED=1 ;;
    *) echo "play.sh: unknown option $arg (only --windowed)" >&2; exit 2 ;;
  esac
done
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_TESTS=OFF -DVORN_BENCH=OFF
cmake --build build -j "$(nproc)"
exec build/shell/tavik
