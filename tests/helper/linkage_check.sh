#!/usr/bin/env bash
# linkage_check.sh PROGRAM: PROGRAM needs libc alone and carries no RUNPATH
# or RPATH.
set -euo pipefail
dynamic=$(readelf -d "$1")
needed=$(awk '/\(NEEDED\)/ { print $NF }' <<< "$dynamic" | tr -d '[]')
if [ "$needed" != "libc.so.6" ]; then
	echo "linkage_check: $1 needs more than libc:" $needed >&2
	exit 1
fi
if grep -Eq '\((RUNPATH|RPATH)\)' <<< "$dynamic"; then
	echo "linkage_check: $1 carries a library path:" >&2
	grep -E '\((RUNPATH|RPATH)\)' <<< "$dynamic" >&2
	exit 1
fi
echo "$1 needs libc.so.6 only and has no RUNPATH"
