#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and checks what a user gets:
# the program, the platform library it finds through its RUNPATH, the
# add-on, the desktop entry, and that the installed program starts (without
# a display it must say so in one line and fail). The program looks for the
# add-on under the prefix the build was configured with, so finding it is
# for a configured install to show, not this one.
#
#	install_check.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || {
	cat "$prefix.log" >&2
	exit 1
}
rm -f "$prefix.log"

fail() {
	echo "install_check: $*" >&2
	exit 1
}

for file in bin/Raydrift bin/raydrift-cli lib/libraydrift-platform.so \
		lib/raydrift/add-ons/802.11 share/applications/raydrift.desktop \
		share/man/man1/raydrift-cli.1; do
	[ -f "$prefix/$file" ] || fail "$file is not installed"
done
# Each tool's output is taken whole before it is searched: grep -q stops
# reading at the first match, and with pipefail the writer's SIGPIPE would
# fail the check now and then.
dynamic=$(readelf -d "$prefix/bin/Raydrift")
grep -q 'RUNPATH.*\$ORIGIN/../lib' <<< "$dynamic" ||
	fail "bin/Raydrift has no RUNPATH to ../lib"
grep -q '^Exec=.*/bin/Raydrift$' "$prefix/share/applications/raydrift.desktop" ||
	fail "the desktop entry runs no Raydrift"
# The installed library, not the build tree's.
libraries=$(ldd "$prefix/bin/Raydrift")
grep -q "$prefix/bin/../lib/libraydrift-platform.so" <<< "$libraries" ||
	fail "bin/Raydrift does not load the installed library"

dynamic=$(readelf -d "$prefix/bin/raydrift-cli")
grep -q 'RUNPATH.*\$ORIGIN/../lib' <<< "$dynamic" ||
	fail "bin/raydrift-cli has no RUNPATH to ../lib"
"$prefix/bin/raydrift-cli" --version > /dev/null ||
	fail "the installed raydrift-cli does not run"

status=0
output=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/Raydrift" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "without a display the program exits 0"
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] ||
	fail "without a display the program says more than one line: $output"
echo "installed and started: $output"
