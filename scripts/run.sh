#!/usr/bin/env bash
# Builds the Release configuration with its assets and starts Kivmaker.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"

exec "$build/Products/KIV/Source/Kivmaker/Kivmaker" "$@"
