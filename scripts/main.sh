#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the signal-path benchmark.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"

build="${QUILLFEN_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"

if [ -x "$build/tools/benchmarks/quillfen_benchmarks" ]; then
    "$build/tools/benchmarks/quillfen_benchmarks"
fi
