#!/usr/bin/env bash
# Drives the demo with real input on the X server in $DISPLAY:
#	run_demo_e2e.sh DEMO OUTPUT_DIR
# opens the File menu with a click, chooses "Open dialog…", ticks the check
# box with a click and toggles it twice with Space, presses Enter for the
# default button, selects a row and quits with Ctrl+Q; checks what the demo printed and leaves screenshots in OUTPUT_DIR.
set -euo pipefail
demo=$1
out=$2
if [ -z "${DISPLAY:-}" ]; then
	echo "run_demo_e2e.sh: DISPLAY is not set" >&2
	exit 1
fi
mkdir -p "$out"
log="$out/demo.out"
: > "$log"

"$demo" > "$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

fail() {
	echo "run_demo_e2e.sh: $*" >&2
	echo "--- demo output:" >&2
	cat "$log" >&2
	import -window root "$out/failure.png" 2>/dev/null || true
	exit 1
}

# Waits until the demo printed a line matching the pattern.
wait_for() {
	for _ in $(seq 1 100); do
		if grep -q -- "$1" "$log"; then
			return 0
		fi
		sleep 0.1
	done
	fail "no line matching '$1'"
}

# Waits until the demo printed that many lines matching the pattern.
wait_for_count() {
	for _ in $(seq 1 100); do
		if [ "$(grep -c -- "$1" "$log")" -ge "$2" ]; then
			return 0
		fi
		sleep 0.1
	done
	fail "fewer than $2 lines matching '$1'"
}

# The last reported screen position of a named place: "X Y".
place() {
	grep "^at $1 " "$log" | tail -n 1 | cut -d' ' -f3-4
}

click() {
	xdotool mousemove "$1" "$2"
	sleep 0.1
	xdotool click 1
}

wait_for "^ready"
wait_for "^at file-menu "
sleep 0.5
read -r x y <<< "$(place file-menu)"
click "$x" "$y"
wait_for "^menus open"
sleep 0.5
import -window root "$out/menu-open.png"

# The first item lies just below the menu's title.
click $((x + 30)) $((y + 24))
wait_for "^menus closed"
wait_for "^menu Open dialog"
wait_for "^at checkbox "
sleep 0.5
import -window root "$out/dialog.png"

read -r cx cy <<< "$(place checkbox)"
click "$cx" "$cy"
wait_for "^scroll 1"
# The check box has the focus: Space, a character, toggles it back and on.
xdotool key space
wait_for "^scroll 0"
xdotool key space
wait_for_count "^scroll 1" 2
xdotool key Return
wait_for "^start"
wait_for "^dialog closed"
sleep 0.3

read -r lx ly <<< "$(place list-row-3)"
click "$lx" "$ly"
wait_for "^selected 3"
import -window root "$out/selected.png"

xdotool key ctrl+q
wait_for "^quit"
for _ in $(seq 1 50); do
	kill -0 $pid 2>/dev/null || break
	sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
	fail "the demo did not exit after Ctrl+Q"
fi
wait $pid || fail "the demo exited with status $?"
trap - EXIT
grep -q "^exit" "$log" || fail "the demo did not finish its main"
# Every line it printed, in order, for the record.
grep -v "^at " "$log"
echo "ui demo end to end: passed"
