#!/usr/bin/env bash
# Builds the Debug configuration with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/debug"

"$root/scripts/install-deps.sh"

# Benchmarks are measured on a Release build of their own; the tests do not need them.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVMAKER_TESTS=ON -DKIVMAKER_BENCHMARKS=OFF
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

jobs="$(nproc)"
cd "$build"
ctest --output-on-failure -j "$jobs" -LE gui

# Tests that need a display share one virtual X server and run in parallel; those that show
# windows and read them back start a server of their own for each suite. A busy shared
# server now and then refuses a connection before a test has begun, so a test that fails is
# given up to two more tries; one that fails every time still fails the run.
if ctest -N -L gui | grep -q "Total Tests: [1-9]"; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure -j "$jobs" -L gui --repeat until-pass:3
fi
