#!/usr/bin/env bash
# Builds the Debian package from a release tree configured for /usr, lists
# it, installs it with dpkg, checks the install as a user gets it
# (tests/app/install_check.sh), purges it and checks that none of its files
# is left. It refuses to run over an installed raydrift package or files the
# package would overwrite, so the machine is left as it was. Installing needs
# root; without it the package is only built and listed.
#
#	package_check.sh [BUILD-DIR]    (default: build/package)
# RAYDRIFT_JOBS caps the parallel build jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/package}
mkdir -p "$build"
build=$(cd "$build" && pwd)

fail() {
	echo "package_check: $*" >&2
	exit 1
}

bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_INSTALL_PREFIX=/usr -DRAYDRIFT_TESTS=OFF -DRAYDRIFT_BENCH=OFF
out=$build/deb
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out") > "$build/cpack.log" 2>&1 || {
	cat "$build/cpack.log" >&2
	fail "cpack could not make the package"
}
debs=("$out"/raydrift_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $out"
deb=${debs[0]}

echo "== $(basename "$deb")"
listing=$(dpkg-deb -c "$deb")
printf '%s\n' "$listing"
dpkg-deb -f "$deb" Package Version Architecture Depends
# Files and links, not the directories other packages share.
files=$(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' <<< "$listing")
for wanted in /usr/bin/Raydrift /usr/bin/raydrift-cli \
		/usr/share/applications/raydrift.desktop; do
	grep -qx "$wanted" <<< "$files" || fail "the package holds no $wanted"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2 libcairo2 libpango fonts-dejavu-core; do
	grep -q "$library" <<< "$depends" ||
		fail "the package does not depend on $library: $depends"
done

if [ "$(id -u)" -ne 0 ]; then
	echo "package_check: not root, so the package is built and listed only"
	exit 0
fi

status=$(dpkg-query -W -f='${db:Status-Status}' raydrift 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] ||
	fail "a raydrift package is on this machine ($status); the check would replace it"
while IFS= read -r file; do
	[ ! -e "$file" ] && [ ! -L "$file" ] ||
		fail "$file exists already; installing the package would replace it"
done <<< "$files"

# The desktop database is rebuilt by dpkg's triggers on install and purge;
# it must come back as it was.
cache=/usr/share/applications/mimeinfo.cache
cache_before=$(md5sum "$cache" 2>/dev/null || echo none)

installed=0
purge() {
	if [ "$installed" -eq 1 ]; then
		installed=0
		dpkg --purge raydrift > "$build/dpkg-purge.log" 2>&1 || {
			cat "$build/dpkg-purge.log" >&2
			return 1
		}
	fi
}
trap purge EXIT

installed=1
dpkg -i "$deb" > "$build/dpkg-install.log" 2>&1 || {
	cat "$build/dpkg-install.log" >&2
	fail "dpkg -i failed"
}
bash "$root/tests/app/install_check.sh" --installed /usr
/usr/bin/raydrift-cli --version

purge
status=$(dpkg-query -W -f='${db:Status-Status}' raydrift 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] ||
	fail "after the purge the package is $status"
left=
while IFS= read -r file; do
	if [ -e "$file" ] || [ -L "$file" ]; then
		left+=" $file"
	fi
done <<< "$files"
[ -z "$left" ] || fail "left after the purge:$left"
cache_after=$(md5sum "$cache" 2>/dev/null || echo none)
[ "$cache_before" = "$cache_after" ] ||
	fail "$cache differs from before the install"
echo "installed, checked and purged: nothing of it is left"
