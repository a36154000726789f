#!/usr/bin/env bash
# Checks what a user gets from an install: the programs, the platform library
# they find through their RUNPATH, the add-on, the man pages, the desktop
# entry and its icons, and that the installed programs start (without a
# display the window must say so in one line and fail).
#
#	install_check.sh BUILD-DIR            installs the build into a temporary
#	                                      prefix and checks it there
#	install_check.sh --installed PREFIX   checks an install under the prefix
#	                                      the build was configured with (the
#	                                      package's)
#
# The programs look for the add-on under the configured prefix, so only an
# install there shows that they find it.
set -euo pipefail

fail() {
	echo "install_check: $*" >&2
	exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$1" = --installed ]; then
	prefix=$2
	configured=1
else
	prefix=$work/prefix
	configured=0
	cmake --install "$1" --prefix "$prefix" > "$work/install.log" 2>&1 || {
		cat "$work/install.log" >&2
		exit 1
	}
fi
bin=$prefix/bin
share=$prefix/share

for file in bin/Raydrift bin/raydrift-cli share/applications/raydrift.desktop \
		share/man/man1/Raydrift.1 share/man/man1/raydrift-cli.1 \
		share/icons/hicolor/scalable/apps/raydrift.svg; do
	[ -f "$prefix/$file" ] || fail "$file is not installed"
done
for page in "$share"/man/man1/Raydrift.1 "$share"/man/man1/raydrift-cli.1; do
	warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
	[ -z "$warnings" ] || fail "${page#"$prefix"/}: $warnings"
done
for size in 16 24 32 48 64 128 256; do
	png=share/icons/hicolor/${size}x${size}/apps/raydrift.png
	[ -f "$prefix/$png" ] || fail "$png is not installed"
	kind=$(file -b "$prefix/$png")
	[[ $kind == "PNG image data, $size x $size,"* ]] ||
		fail "$png is not a $size by $size PNG: $kind"
done

# Each tool's output is taken whole before it is searched: grep -q stops
# reading at the first match, and with pipefail the writer's SIGPIPE would
# fail the check now and then.
for program in Raydrift raydrift-cli; do
	dynamic=$(readelf -d "$bin/$program")
	runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p' <<< "$dynamic")
	[[ $runpath == '$ORIGIN/'* ]] ||
		fail "bin/$program has no RUNPATH relative to itself: '$runpath'"
	library=$bin/${runpath#'$ORIGIN/'}/libraydrift-platform.so
	[ -f "$library" ] || fail "bin/$program: no platform library at $library"
	# The installed library, not the build tree's nor one on the system's
	# path.
	libraries=$(ldd "$bin/$program")
	grep -qF "=> $library " <<< "$libraries" ||
		fail "bin/$program does not load $library"
done
addon=$(dirname "$library")/add-ons/802.11
[ -f "$addon" ] || fail "the add-on is not installed beside the library"
# Group and capability come from the package's install script, what it
# links from capture-helper-linkage (a sanitizer build links more).
helper=$prefix/libexec/raydrift/raydrift-capture-helper
[ -f "$helper" ] || fail "the capture helper is not installed"
[ "$(stat -c %a "$helper")" = 750 ] ||
	fail "the capture helper's mode is $(stat -c %a "$helper"), not 750"

desktop=$share/applications/raydrift.desktop
validation=$(desktop-file-validate "$desktop" 2>&1) ||
	fail "the desktop entry is not valid: $validation"
entry=$(cat "$desktop")
grep -q '^Exec=/.*/bin/Raydrift %f$' <<< "$entry" ||
	fail "the desktop entry does not run Raydrift with the file"
grep -qx 'MimeType=application/vnd.tcpdump.pcap;application/x-pcapng;' \
	<<< "$entry" || fail "the desktop entry declares other capture types"
grep -qx 'Icon=raydrift' <<< "$entry" || fail "the desktop entry has no icon"
if [ "$configured" -eq 1 ]; then
	grep -qx "Exec=$bin/Raydrift %f" <<< "$entry" ||
		fail "the desktop entry runs another Raydrift than $bin/Raydrift"
fi

"$bin/raydrift-cli" --version > /dev/null ||
	fail "the installed raydrift-cli does not run"
devices=$("$bin/raydrift-cli" devices) ||
	fail "the installed raydrift-cli lists no devices"
grep -qx 'rt25xx/0' <<< "$devices" ||
	fail "the installed raydrift-cli does not list the simulated radio"
if [ "$configured" -eq 1 ]; then
	# Printing decodes every frame through the installed add-on.
	"$bin/raydrift-cli" capture rt25xx/0 -w "$work/air.pcap" -c 5 2> /dev/null ||
		fail "the installed raydrift-cli does not capture"
	rows=$("$bin/raydrift-cli" print "$work/air.pcap") ||
		fail "the installed raydrift-cli does not find the add-on"
	[ "$(wc -l <<< "$rows")" -eq 5 ] ||
		fail "the installed raydrift-cli prints other than 5 frames: $rows"
fi

status=0
output=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/Raydrift" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "without a display the program exits $status"
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] ||
	fail "without a display the program says more than one line: $output"
grep -q '^Raydrift: no display available' <<< "$output" ||
	fail "without a display the program says: $output"
echo "installed and started: $output"
