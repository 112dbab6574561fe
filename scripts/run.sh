#!/usr/bin/env bash
# Builds the Release configuration with its assets and starts Kivmaker.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build"

application="$build/Products/KIV/Source/Kivmaker/Kivmaker"
if [ ! -x "$application" ]; then
    echo "Everything built; the application itself is not built yet."
    exit 0
fi
exec "$application" "$@"
