#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration in build/tsan and runs the tests of the code that
# runs on several threads (operation queue, model-loading thread, lazy loading, scene
# manager, object registry, script manager, saving while a model loads). Any report fails
# the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/tsan"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVMAKER_THREAD_SANITIZER=ON \
    -DKIVMAKER_BENCHMARKS=OFF
# Only the test programs of the suites below (the build runs the brick library tool under
# the sanitizer too). CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL bound the jobs.
cmake --build "$build" --target HBKBaseTests HBKModelIOTests HBKScriptTests KIVLibBuildingViewTests \
    KIVLibApplicationTests

# halt_on_error: a report ends the test with a failure instead of a line in its log.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

threaded="OperationQueueTest|OperationEngineTest|OperationManagerTest|ThrowingRunReportTest|ThreadTest"
threaded+="|ObjectRegistryTest|ObjectFactoryTest|ObjectTest"
threaded+="|ModelLoaderProgressBarThreadTest|SceneControlLoadingTest"
threaded+="|SceneManagerLazyLoadTest|SceneManagerStartTest|SceneManagerToolTest|SceneManagerCacheTest"
threaded+="|LuaScriptManagerTest|SaveDuringLoadTest"
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -LE gui -R "$threaded"
