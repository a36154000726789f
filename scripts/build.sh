#!/usr/bin/env bash
# Configures and builds one build tree: build.sh DIR [cmake options...]
# RAYDRIFT_JOBS caps the parallel build jobs; RAYDRIFT_TARGETS names the
# targets to build (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
cmake -S "$root" -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || {
	cat "$dir.configure.log" >&2
	exit 1
}
ninja -C "$dir" ${RAYDRIFT_JOBS:+-j "$RAYDRIFT_JOBS"} ${RAYDRIFT_TARGETS:-}
