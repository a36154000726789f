#!/usr/bin/env bash
# Installs the Debian packages Raydrift needs to build, run and test.
# As root it installs what is missing; otherwise it prints the apt-get line.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-dev clang-format pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libx11-dev xvfb xdotool xclip imagemagick openbox x11-utils
  tshark wireshark-common python3 python3-scapy tcpdump libpcap-dev
  iproute2 util-linux libcap2-bin adduser
  librsvg2-bin desktop-file-utils dpkg-dev file groff-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Raydrift needs these Debian packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
echo "wireshark-common wireshark-common/install-setuid boolean false" | debconf-set-selections
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
