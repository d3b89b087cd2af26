#!/usr/bin/env bash
# Installs what is missing, builds Korvane and starts it.
#
#   scripts/run.sh [program options]   the program with the user's own files
#   scripts/run.sh --demo              the demonstration: a small remote system on this machine
#                                      (demo/demo_system.py) and a home folder of its own,
#                                      build/demo-home, with COM1 as the built-in modem, the
#                                      entry "Demo" in the phone directory and its login script;
#                                      no serial device needed. The home is kept from run to
#                                      run: only what is missing in it is made again.
#
# The script ends with the program's exit code, and with 1 when the program refuses to start
# because another Korvane runs on the same program folder. KORVANE_BUILD_DIR names a build
# folder that is there already, whose program is started without building anything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
fi
"$top/scripts/setup.sh"
build=${KORVANE_BUILD_DIR:-$top/build}
if [ -z "${KORVANE_BUILD_DIR:-}" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_TESTS=OFF \
    -DKORVANE_BUILD_BENCH=OFF
  # Only what is started: the program with the transfer library it loads, and for the demo the
  # tool that prepares its home folder (tests and benchmarks have builds of their own).
  targets=(korvane)
  if [ "$demo" -eq 1 ]; then
    targets+=(korvane_demo_home)
  fi
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
fi
program="$build/src/shell/korvane"
if [ ! -x "$program" ]; then
  echo "Built the libraries; the korvane program is not part of this build yet." >&2
  exit 1
fi

# Whether a Korvane runs on the program folder $1: it holds the folder's lock file.
folder_in_use() {
  local lock="$1/.korvane.lock" status=0
  [ -e "$lock" ] || return 1
  flock -n -E 75 "$lock" true || status=$?
  [ "$status" -eq 75 ]
}

# The program on a folder in use shows "Korvane läuft bereits!" and ends; the script says so and
# fails.
refused() {
  "$program" "$@" || true
  echo "Korvane did not start: another Korvane runs on the program folder $folder." >&2
  exit 1
}

if [ "$demo" -eq 0 ]; then
  # The program folder as the program works it out.
  folder=${KORVANE_HOME:-${XDG_DATA_HOME:-${HOME:-/tmp}/.local/share}/korvane}
  if folder_in_use "$folder"; then refused "$@"; fi
  exec "$program" "$@"
fi

home="$build/demo-home"
folder=$home
if folder_in_use "$home"; then
  export KORVANE_HOME="$home"
  refused "$@"
fi
mkdir -p "$home"
rm -f "$home/.demo-port"
python3 "$top/demo/demo_system.py" --file "$top/demo/DEMODATEI.TXT" \
  --port-file "$home/.demo-port" &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$home/.demo-port" ] && break
  kill -0 "$server" 2>/dev/null || { echo "the demo system did not start" >&2; exit 1; }
  sleep 0.1
done
port=$(cat "$home/.demo-port")
"$build/demo/korvane_demo_home" "$home" "$port"
echo "Demo: Datei > Verzeichnis, \"Demo\" wählen (or Wählen > Wähle 555-0100); the demo system" \
     "asks for the name gast and the password demo; in its menu D offers a file for" \
     "Übertragung > XModem/CRC empfangen. Hang up with Alt+H. Files in $home." >&2
KORVANE_HOME="$home" KORVANE_COM1=modem "$program" "$@"
