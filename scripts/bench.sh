#!/usr/bin/env bash
# Installs what is missing (with the benchmarks' extras), builds Korvane in Release into
# build-rel and runs the benchmarks.
#
#   scripts/bench.sh [FLOOD_OPTIONS...] [-- TRANSFER_OPTIONS...]   both benchmarks
#   scripts/bench.sh flood [FLOOD_OPTIONS...]                       flood_bench alone
#   scripts/bench.sh transfer [TRANSFER_OPTIONS...]                 transfer_bench alone
#
# flood_bench:    --size MB --idle S --timeout S --program PATH --no-reference --flow-control
#                 --display :N --runs N --no-modem-idle --paste MB (run in both displays)
# With flood_bench comes screen_feed_bench (the ANSI receive path without a window, beside the
# emulation library alone).
# transfer_bench: --size KB --runs N --only WAY --with-purge
# With transfer_bench come pump_bench (the library with the program's event pump and progress
# callback against the library plain) and program_transfer_bench (a transfer from the running
# program against the library alone, on a virtual X display of its own).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-rel"

which=both
case "${1:-}" in
  flood|transfer) which=$1; shift ;;
esac
flood_args=()
transfer_args=()
if [ "$which" = transfer ]; then
  transfer_args=("$@")
else
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then
      shift
      transfer_args=("$@")
      break
    fi
    flood_args+=("$1")
    shift
  done
fi

"$top/scripts/setup.sh" --bench
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

status=0
if [ "$which" != transfer ]; then
  # Both displays: the line display (with the idle and paste figures), then the ANSI display.
  echo "== flood_bench =="
  "$build/bench/flood_bench" "${flood_args[@]}" || status=$?
  echo "== screen_feed_bench =="
  "$build/bench/screen_feed_bench" || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
  echo "== flood_bench --ansi =="
  "$build/bench/flood_bench" --ansi --no-modem-idle --paste 0 "${flood_args[@]}" ||
    { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
fi
if [ "$which" != flood ]; then
  echo "== transfer_bench =="
  "$build/bench/transfer_bench" "${transfer_args[@]}" || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
  echo "== pump_bench =="
  "$build/bench/pump_bench" || { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
  echo "== program_transfer_bench =="
  xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench/program_transfer_bench" ||
    { rc=$?; [ "$status" -ne 0 ] || status=$rc; }
fi
exit "$status"
