#!/usr/bin/env bash
# Installs what is missing, builds Korvane and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BUILD_TESTS=OFF
cmake --build "$top/build" -j "$(nproc)"
program="$top/build/src/shell/korvane"
if [ -x "$program" ]; then
  exec "$program" "$@"
else
  echo "Built the libraries; the korvane program is not part of this build yet." >&2
fi
