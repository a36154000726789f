#!/usr/bin/env bash
# Installs what is missing, builds Raydrift and runs it. Without wireless
# hardware in monitor mode, capture from the simulated radio rt25xx.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
mkdir -p "$root/build"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release \
	-DRAYDRIFT_TESTS=OFF -DRAYDRIFT_BENCH=OFF
status=0
"$root/build/release/bin/Raydrift" || status=$?
if [ "$status" -ne 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
	echo "run.sh: Raydrift needs a desktop. Run this script inside one, or" \
		"start a virtual display first:" >&2
	echo "    Xvfb :15 -screen 0 1280x1024x24 & DISPLAY=:15 bash scripts/run.sh" >&2
fi
exit "$status"
