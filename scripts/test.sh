#!/usr/bin/env bash
# Installs what is missing, checks the format, then builds and runs every
# test: the plain build, the Debian package installed and purged, the
# end-to-end runs under an X server of their own (Xvfb with openbox),
# AddressSanitizer+UndefinedBehaviorSanitizer, ThreadSanitizer on the
# threaded tests, and short libFuzzer runs.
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

# Starts Xvfb on a free display with openbox, for the tests labelled x11;
# nothing here relies on a display being there already.
xserver_pid=
wm_pid=
stop_xserver() {
	if [ -n "$wm_pid" ]; then
		kill "$wm_pid" 2>/dev/null || true
		wait "$wm_pid" 2>/dev/null || true
	fi
	if [ -n "$xserver_pid" ]; then
		kill "$xserver_pid" 2>/dev/null || true
		wait "$xserver_pid" 2>/dev/null || true
	fi
	wm_pid=
	xserver_pid=
}
trap stop_xserver EXIT

# Runs the command until it succeeds, for at most 30 seconds (a loaded
# machine starts a server slowly); false if it never did.
within_30s() {
	local deadline=$((SECONDS + 30))
	until "$@"; do
		[ $SECONDS -lt $deadline ] || return 1
		sleep 0.1
	done
}

wm_announced() {
	xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

start_xserver() {
	local n
	for n in $(seq 90 120); do
		if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
			Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > "$builds/xvfb.log" 2>&1 &
			xserver_pid=$!
			if within_30s test -e "/tmp/.X11-unix/X$n"; then
				export DISPLAY=":$n"
				openbox > "$builds/openbox.log" 2>&1 &
				wm_pid=$!
				# Windows mapped before the window manager runs would be taken
				# over under the tests' feet: wait until it announces itself.
				if within_30s wm_announced; then
					return 0
				fi
				echo "test.sh: openbox did not start on :$n" >&2
				return 1
			fi
			stop_xserver
		fi
	done
	echo "test.sh: no free X display for the x11 tests" >&2
	return 1
}

bash "$root/scripts/build.sh" "$builds/plain"
run_tests "$builds/plain" -LE "fuzz|x11"

# The Debian package, from a release tree of its own: listed, installed,
# checked and purged.
echo "== package"
bash "$root/scripts/package_check.sh" "$builds/package"

start_xserver
run_tests "$builds/plain" -L x11
stop_xserver
unset DISPLAY

bash "$root/scripts/build.sh" "$builds/asan" -DRAYDRIFT_SANITIZE=address -DRAYDRIFT_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	run_tests "$builds/asan" -LE "fuzz|x11"

RAYDRIFT_TARGETS=threaded-tests bash "$root/scripts/build.sh" "$builds/tsan" \
	-DRAYDRIFT_SANITIZE=thread -DRAYDRIFT_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp \
	run_tests "$builds/tsan" -L threaded

CC=clang CXX=clang++ RAYDRIFT_TARGETS=fuzz-targets bash "$root/scripts/build.sh" "$builds/fuzz" -DRAYDRIFT_FUZZ=ON \
	-DRAYDRIFT_TESTS=OFF -DRAYDRIFT_BENCH=OFF
run_tests "$builds/fuzz" -L fuzz

echo "== all test runs passed"
