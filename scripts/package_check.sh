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
helper=/usr/libexec/raydrift/raydrift-capture-helper
for wanted in /usr/bin/Raydrift /usr/bin/raydrift-cli \
		/usr/share/applications/raydrift.desktop "$helper"; do
	grep -qx "$wanted" <<< "$files" || fail "the package holds no $wanted"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2 libcairo2 libpango fonts-dejavu-core adduser \
		libcap2-bin; do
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
# The install script makes the helper's group; a purge removes it again when
# it made it and nobody joined it.
group_before=$(getent group raydrift || echo none)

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

# The capture helper: the raydrift group's only, with cap_net_raw, linking
# libc alone.
getent group raydrift > /dev/null || fail "the install made no raydrift group"
owner=$(stat -c '%U:%G %a' "$helper")
[ "$owner" = "root:raydrift 750" ] ||
	fail "$helper is $owner, not root:raydrift 750"
capabilities=$(getcap "$helper")
[ "$capabilities" = "$helper cap_net_raw=ep" ] ||
	fail "$helper has other capabilities than cap_net_raw: '$capabilities'"
bash "$root/tests/helper/linkage_check.sh" "$helper"
echo "$helper: $owner, $capabilities"
# A user added to the group captures through it, as the README says.
status=0
/usr/bin/python3 "$root/tests/helper/helper_e2e.py" --installed "$helper" \
	/usr/bin/raydrift-cli raydrift || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] ||
	fail "capturing through the installed helper failed"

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
group_after=$(getent group raydrift || echo none)
[ "$group_before" = "$group_after" ] ||
	fail "the raydrift group was '$group_before' before and is '$group_after' now"
echo "installed, checked and purged: nothing of it is left"
