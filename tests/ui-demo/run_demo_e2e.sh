#!/usr/bin/env bash
# Drives the demo with real input on the X server in $DISPLAY:
#	run_demo_e2e.sh DEMO OUTPUT_DIR
# opens the File menu with a click, chooses "Open dialog…", ticks the check
# box with a click and toggles it twice with Space, presses Enter for the
# default button, selects a row and quits with Ctrl+Q; checks what the demo
# printed and leaves screenshots in OUTPUT_DIR. It clicks where the demo and
# the platform's report channel say things are, and waits for what they say
# happened; it never sleeps for a while instead.
set -euo pipefail
demo=$1
out=$2
if [ -z "${DISPLAY:-}" ]; then
	echo "run_demo_e2e.sh: DISPLAY is not set" >&2
	exit 1
fi
mkdir -p "$out"
log="$out/demo.out"
report="$out/report.txt"
: > "$log"
: > "$report"
timeout=30
title="Raydrift UI demo"

RAYDRIFT_UI_REPORT="$report" "$demo" > "$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

fail() {
	echo "run_demo_e2e.sh: $*" >&2
	echo "--- demo output:" >&2
	cat "$log" >&2
	import -window root "$out/failure.png" 2>/dev/null || true
	exit 1
}

# Runs the command until it succeeds; fails with the description after the
# timeout. It looks again every 20 ms.
until_true() {
	local what=$1
	shift
	local deadline=$((SECONDS + timeout))
	until "$@"; do
		[ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
		sleep 0.02
	done
}

# Waits until the demo printed that many lines matching the pattern.
has_lines() {
	[ "$(grep -c -- "$1" "$log")" -ge "$2" ]
}
wait_for_count() {
	until_true "$2 lines matching '$1'" has_lines "$1" "$2"
}
wait_for() {
	wait_for_count "$1" 1
}

# The report's line count: what a wait for a report line looks beyond.
mark() {
	wc -l < "$report"
}

# A line of the report after line $1 of kind $2 about the window titled $3.
has_report() {
	awk -F'\t' -v after="$1" -v kind="$2" -v title="$3" \
		'NR > after && $1 == kind && $3 == title { found = 1 } END { exit !found }' \
		"$report"
}

# Waits until the window titled so went idle after the mark (it handled and
# drew everything it was given) and is on the X server.
wait_settled() {
	until_true "$1 to settle" settled "$1" "$2"
}
settled() {
	has_report "$2" idle "$1" \
		&& [ -n "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]
}

# The middle of the item labelled $2 in the latest layout of the window
# titled $1, in screen coordinates: "X Y".
item_place() {
	awk -F'\t' -v title="$1" -v label="$2" '
		$1 == "layout" { current = ($3 == title); found = "" }
		current && $1 == "item" && $3 == label {
			split($4, r, " ")
			found = int((r[1] + r[3]) / 2) " " int((r[2] + r[4]) / 2)
		}
		current && found != "" { place = found }
		END { if (place == "") exit 1; print place }' "$report"
}

# The latest screen frame's left and top of the window titled so: "X Y".
window_origin() {
	awk -F'\t' -v title="$1" '$1 == "layout" && $3 == title {
		split($4, r, " "); origin = r[1] " " r[2] }
		END { if (origin == "") exit 1; print origin }' "$report"
}

# The last reported screen position of a named place: "X Y".
place() {
	grep "^at $1 " "$log" | tail -n 1 | cut -d' ' -f3-4
}

# Whether the window titled so last said it has the keyboard.
is_active() {
	awk -F'\t' -v title="$1" '$1 == "layout" && $3 == title {
		active = (" " $5 " " ~ / active /) }
		END { exit !active }' "$report"
}

# Clicks a screen point of the window titled so. The window manager may move
# a window after it said where its things are: the point is taken relative
# to where the window last said it was. SDL drops a click that comes with
# the focus: the window must have said it has the keyboard first.
click_in() {
	local ox oy wid
	read -r ox oy <<< "$(window_origin "$1")"
	wid=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
	if ! is_active "$1"; then
		xdotool windowactivate --sync "$wid" 2>/dev/null || true
		until_true "$1 to be active" is_active "$1"
	fi
	xdotool mousemove --window "$wid" --sync $(($2 - ox)) $(($3 - oy))
	xdotool click 1
}

# Clicks a screen point of a menu, which lies exactly where it was put.
click_menu() {
	xdotool mousemove --sync "$1" "$2"
	xdotool click 1
}

wait_for "^ready"
wait_settled "$title" 0
wait_for "^at file-menu "
read -r x y <<< "$(item_place "$title" File)"
at=$(mark)
click_in "$title" "$x" "$y"
wait_for "^menus open"
wait_settled menu "$at"
import -window root "$out/menu-open.png"

read -r ix iy <<< "$(item_place menu "Open dialog…")"
at=$(mark)
click_menu "$ix" "$iy"
wait_for "^menus closed"
wait_for "^menu Open dialog"
wait_settled "Start capture" "$at"
wait_for "^at checkbox "
import -window root "$out/dialog.png"

read -r cx cy <<< "$(place checkbox)"
click_in "Start capture" "$cx" "$cy"
wait_for "^scroll 1"
# The check box has the focus: Space, a character, toggles it back and on.
xdotool key space
wait_for "^scroll 0"
xdotool key space
wait_for_count "^scroll 1" 2
at=$(mark)
xdotool key Return
wait_for "^start"
wait_for "^dialog closed"
until_true "the dialog to close" has_report "$at" hidden "Start capture"

read -r lx ly <<< "$(place list-row-3)"
at=$(mark)
click_in "$title" "$lx" "$ly"
wait_for "^selected 3"
wait_settled "$title" "$at"
import -window root "$out/selected.png"

xdotool key ctrl+q
wait_for "^quit"
gone() {
	! kill -0 $pid 2>/dev/null
}
until_true "the demo to exit after Ctrl+Q" gone
wait $pid || fail "the demo exited with status $?"
trap - EXIT
grep -q "^exit" "$log" || fail "the demo did not finish its main"
# Every line it printed, in order, for the record.
grep -v "^at " "$log"
echo "ui demo end to end: passed"
