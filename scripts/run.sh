#!/usr/bin/env bash
# Installs what is missing, builds Korvane and starts it.
#
#   scripts/run.sh [program options]   the program with the user's own files
#   scripts/run.sh --demo              the demonstration: a small remote system on this machine
#                                      (demo/demo_system.py), a fresh home folder in build/demo-home
#                                      with COM1 as the built-in modem, the entry "Demo" in the
#                                      phone directory and its login script; no serial device needed
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
fi
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_TESTS=OFF \
  -DKORVANE_BUILD_BENCH=OFF
# Only what is started: the program with the transfer library it loads, and for the demo the
# tool that prepares its home folder (tests and benchmarks have builds of their own).
targets=(korvane)
if [ "$demo" -eq 1 ]; then
  targets+=(korvane_demo_home)
fi
cmake --build "$top/build" -j "$(nproc)" --target "${targets[@]}"
program="$top/build/src/shell/korvane"
if [ ! -x "$program" ]; then
  echo "Built the libraries; the korvane program is not part of this build yet." >&2
  exit 1
fi
if [ "$demo" -eq 0 ]; then
  exec "$program" "$@"
fi

home="$top/build/demo-home"
rm -rf "$home"
mkdir -p "$home"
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
"$top/build/demo/korvane_demo_home" "$home" "$port"
echo "Demo: Datei > Verzeichnis, \"Demo\" wählen (or Wählen > Wähle 555-0100); the demo system" \
     "asks for the name gast and the password demo; in its menu D offers a file for" \
     "Übertragung > XModem/CRC empfangen. Files in $home." >&2
KORVANE_HOME="$home" KORVANE_COM1=modem "$program" "$@"
