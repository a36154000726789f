#!/usr/bin/env bash
# Installs what is missing, builds Raydrift and runs it. Without wireless
# hardware in monitor mode, capture from the simulated radio rt25xx.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
mkdir -p "$root/build"
bash "$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release \
	-DRAYDRIFT_TESTS=OFF -DRAYDRIFT_BENCH=OFF
exec "$root/build/release/bin/Raydrift"
