#!/usr/bin/env bash
# Builds the Debian package of Korvane and checks it.
#
#   scripts/package.sh
#
# Installs what is missing (scripts/setup.sh --package), configures build-package/ for it
# (prefix /usr, the distribution's build flags with all its hardening, neither tests nor
# benchmarks), builds, runs `cpack -G DEB` there and checks the package: lintian must report no
# error, and the desktop entry and the AppStream data taken from the package must pass
# desktop-file-validate and appstreamcli validate. Prints the package's path last.
# KORVANE_PACKAGE_DIR names another build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVANE_PACKAGE_DIR:-$top/build-package}
"$top/scripts/setup.sh" --package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCH=OFF -DKORVANE_SANITIZE=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j "$(nproc)"

rm -f "$build"/korvane_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/korvane_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "cpack made no single korvane_*.deb in $build" >&2
  exit 1
fi
deb=${debs[0]}

echo "lintian ${deb##*/}:" >&2
lintian --fail-on error --display-info "$deb" >&2

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents/usr/share/applications/korvane.desktop"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml >&2
echo "$deb"
