#!/usr/bin/env bash
# The checks of the sources besides the tests (.ci/run runs both):
#
#   formatting  clang-format --dry-run -Werror over every tracked C and C++ file, with the
#               checked-in .clang-format;
#   clang-tidy  the checked-in .clang-tidy over the C and C++ sources of src, resources, demo,
#               fuzz and tests (their headers come with them), with the compile database of the
#               test build: build-test as scripts/test.sh configures it (configured here when it
#               is missing; nothing needs building for it).
#
#   scripts/check.sh [--format] [--tidy] [-j N] [PATH...]
#     --format, --tidy  only that check (both by default)
#     -j N              clang-tidy processes at once (default: the number of cores)
#     PATH...           tidy only the sources below these files or folders, e.g. src/terminal
#
# Each clang-tidy process takes one source: the analyzer carries state from one translation
# unit into the next one of the same process and then reports false findings in the second.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
cd "$top"

format=0
tidy=0
jobs=$(nproc)
paths=()
while [ $# -gt 0 ]; do
  case "$1" in
    --format) format=1 ;;
    --tidy) tidy=1 ;;
    -j) jobs="$2"; shift ;;
    -j*) jobs="${1#-j}" ;;
    -*) echo "usage: $0 [--format] [--tidy] [-j N] [PATH...]" >&2; exit 2 ;;
    *) paths+=("$1") ;;
  esac
  shift
done
if [ "$format" -eq 0 ] && [ "$tidy" -eq 0 ]; then
  format=1
  tidy=1
fi

"$top/scripts/setup.sh" --check

status=0

if [ "$format" -eq 1 ]; then
  echo "== clang-format ($(clang-format --version))"
  mapfile -t sources < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
  if printf '%s\0' "${sources[@]}" | xargs -0 clang-format --dry-run -Werror --style=file; then
    echo "formatting: ${#sources[@]} files as .clang-format wants them"
  else
    echo "formatting: the files above differ from .clang-format (clang-format -i FILE mends them)"
    status=1
  fi
fi

if [ "$tidy" -eq 1 ]; then
  echo "== clang-tidy ($(clang-tidy --version | sed -n 's/.*LLVM version //p'))"
  if [ ! -f "$build/compile_commands.json" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON \
      -DKORVANE_BUILD_BENCH=OFF >/dev/null
  fi
  if [ ${#paths[@]} -eq 0 ]; then paths=(src resources demo fuzz tests); fi
  mapfile -t sources < <(git ls-files -- "${paths[@]}" | grep -E '\.(c|cc|cpp)$' || true)
  # Only what the test build compiles; anything else would be read without its flags.
  mapfile -t known < <(python3 -c '
import json, os, sys
top = sys.argv[1]
for entry in json.load(open(sys.argv[2])):
    path = os.path.join(entry["directory"], entry["file"])
    print(os.path.relpath(os.path.normpath(path), top))
' "$top" "$build/compile_commands.json" | sort -u)
  mapfile -t sources < <(comm -12 <(printf '%s\n' "${sources[@]}" | sort -u) \
                                  <(printf '%s\n' "${known[@]}"))
  if [ ${#sources[@]} -eq 0 ]; then
    echo "clang-tidy: no source of the test build below ${paths[*]}" >&2
    exit 2
  fi
  logs=$(mktemp -d)
  trap 'rm -rf "$logs"' EXIT
  started=$SECONDS
  # One log per source, printed whole when it has a finding.
  printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} sh -c '
    log="$2/$(printf %s "$3" | tr / _).log"
    if ! clang-tidy -p "$1" --quiet "$3" >"$log" 2>&1; then echo "$3" >>"$2/failed"; fi
  ' sh "$build" "$logs" {}
  if [ -f "$logs/failed" ]; then
    sort "$logs/failed" | while read -r source; do
      grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' \
        "$logs/$(printf %s "$source" | tr / _).log" || true
    done
    echo "clang-tidy: findings in $(wc -l <"$logs/failed") of ${#sources[@]} sources" \
         "($((SECONDS - started)) s with -j $jobs)"
    status=1
  else
    echo "clang-tidy: ${#sources[@]} sources without findings ($((SECONDS - started)) s" \
         "with -j $jobs)"
  fi
fi

exit "$status"
