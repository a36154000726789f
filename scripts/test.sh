#!/usr/bin/env bash
# Installs what is missing, checks the format, then builds and runs every
# test: the plain build, AddressSanitizer+UndefinedBehaviorSanitizer,
# ThreadSanitizer on the threaded tests, and short libFuzzer runs.
# RAYDRIFT_JOBS caps the parallel build and test jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-format.sh"

jobs=${RAYDRIFT_JOBS:-$(nproc)}
builds="$root/build"
mkdir -p "$builds"

run_tests() {
	local dir=$1
	shift
	echo "== ctest $dir $*"
	ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "$@"
}

bash "$root/scripts/build.sh" "$builds/plain"
run_tests "$builds/plain" -LE fuzz

bash "$root/scripts/build.sh" "$builds/asan" -DRAYDRIFT_SANITIZE=address -DRAYDRIFT_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	run_tests "$builds/asan" -LE fuzz

bash "$root/scripts/build.sh" "$builds/tsan" -DRAYDRIFT_SANITIZE=thread -DRAYDRIFT_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	run_tests "$builds/tsan" -L threaded

CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$builds/fuzz" -DRAYDRIFT_FUZZ=ON \
	-DRAYDRIFT_TESTS=OFF -DRAYDRIFT_BENCH=OFF
run_tests "$builds/fuzz" -L fuzz

echo "== all test runs passed"
