#!/usr/bin/env bash
# Builds the Release configuration of the program with its assets and starts Kivmaker.
# Tests, the fuzz replay and the benchmarks are not built here (scripts/test.sh builds the tests).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVMAKER_TESTS=OFF
cmake --build "$build"

exec "$build/Products/KIV/Source/Kivmaker/Kivmaker" "$@"
