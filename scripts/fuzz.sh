#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build/fuzz and runs each for the given
# seconds (default 30) on its corpus. New inputs go to build/fuzz/scratch, never
# into the committed corpus; inputs that find a fault land in build/fuzz/findings.
#
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
seconds="${1:-30}"
shift || true

"$root/scripts/install-deps.sh"

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# Debug keeps the program's assertions on; the sanitizers come from the flags above.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DKIVMAKER_SANITIZE=OFF -DKIVMAKER_BENCHMARKS=OFF -DKIVMAKER_LIBFUZZER=ON
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    cmake --build "$build" --target FuzzTargets -j "${JOBS:-$(nproc)}"
    for corpus in "$root"/Fuzz/Corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
else
    # Only the targets named are built.
    cmake --build "$build" --target "${targets[@]}" -j "${JOBS:-$(nproc)}"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

failed=()
for target in "${targets[@]}"; do
    scratch="$build/scratch/$target"
    findings="$build/findings/$target"
    mkdir -p "$scratch" "$findings"
    echo "== $target: $seconds s"
    # The first folder receives new inputs; the committed corpus is only read.
    if ! "$build/Fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 "$scratch" "$root/Fuzz/Corpus/$target"; then
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "Faults found by: ${failed[*]} (inputs under $build/findings)"
    exit 1
fi
