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
# Without a session bus libdbus starts one, forking from whichever thread asks first (Qt's
# bus thread among them); a child forked while another thread holds the sanitizer's
# allocator lock never gets to start it, and its parent waits for it for ever. The tests
# talk to no bus, so an address that cannot connect stands in for a missing one.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/kivmaker-tests-have-no-session-bus}"

jobs="$(nproc)"
cd "$build"
ctest --output-on-failure -j "$jobs" -LE gui

# Tests that need a display run in parallel, each suite on a virtual X server of its own
# (the suites' launcher starts it). A test that fails once fails the run: nothing is retried.
QT_QPA_PLATFORM=xcb ctest --output-on-failure -j "$jobs" -L gui
