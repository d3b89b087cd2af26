#!/usr/bin/env bash
# Installs the Debian packages Korvane needs to build, run and test, where they are missing.
# The one list of packages; the run, test and bench scripts all call this.
#
#   scripts/setup.sh            what the build, the program and the tests need
#   scripts/setup.sh --bench    that and what the benchmarks need besides (the reference
#                               terminal of flood_bench: xterm running picocom)
#   scripts/setup.sh --fuzz     that and what scripts/fuzz.sh needs besides (clang with libFuzzer)
#   scripts/setup.sh --package  that and what scripts/package.sh needs besides (the package's
#                               checkers, and the manual page reader the install test uses)
#   scripts/setup.sh --check    that and what scripts/check.sh needs besides (clang-format,
#                               clang-tidy)
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev
  lrzsz xvfb xauth libxtst6 fonts-dejavu-core fonts-liberation2 openbox python3
  inetutils-telnetd busybox-static ser2net vttest
  libssh-dev openssh-server openssh-client
  qt6-translations-l10n
)

# Installed only when asked for with --bench.
BENCH_PACKAGES=(
  libx11-dev xterm picocom
)

# Installed only when asked for with --fuzz.
FUZZ_PACKAGES=(
  clang-14 libclang-rt-14-dev
)

# Installed only when asked for with --check.
CHECK_PACKAGES=(
  clang-format clang-tidy
)

# Installed only when asked for with --package: file and dpkg-shlibdeps (dpkg-dev) for cpack,
# lintian, desktop-file-validate, appstreamcli and man.
PACKAGE_PACKAGES=(
  file dpkg-dev lintian desktop-file-utils appstream man-db
)

for arg in "$@"; do
  case "$arg" in
    --bench) PACKAGES+=("${BENCH_PACKAGES[@]}") ;;
    --fuzz) PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
    --package) PACKAGES+=("${PACKAGE_PACKAGES[@]}") ;;
    --check) PACKAGES+=("${CHECK_PACKAGES[@]}") ;;
    *) echo "usage: $0 [--bench] [--fuzz] [--package] [--check]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
