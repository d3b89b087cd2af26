#!/usr/bin/env bash
# korvane --help and --version from the outside: they answer on stdout, print nothing on stderr
# and end with 0 where no display can be had (Qt would abort the program if it tried to open
# one); Qt's own options before them change nothing; a --help that cannot be written fails.
#
# Usage: program_options_test.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
err=$(mktemp)
trap 'rm -f "$err"' EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# Runs the program without a display: its stdout in $out, its exit code in $status, its stderr
# in the file $err.
run() {
  out=$("${no_display[@]}" "$program" "$@" 2>"$err")
  status=$?
}

for arguments in "--version" "-display :97 -style fusion --version"; do
  # shellcheck disable=SC2086  # the arguments are words
  run $arguments
  check "korvane $arguments prints \"Korvane $version\" ($out) and ends with 0 ($status)" \
    test "$status" -eq 0 -a "$out" = "Korvane $version" -a ! -s "$err"
done

for arguments in "--help" "-h" "--version --help"; do
  # shellcheck disable=SC2086
  run $arguments
  check "korvane $arguments ends with 0 ($status) and nothing on stderr" \
    test "$status" -eq 0 -a ! -s "$err"
  check "korvane $arguments prints the German usage" \
    bash -c '[[ $(head -n 1 <<<"$0") == "Aufruf: korvane "* ]]' "$out"
done
check "the usage is UTF-8 with its umlauts (DFÜ, Übertragung)" \
  bash -c 'iconv -f UTF-8 -t UTF-8 <<<"$0" >/dev/null && [[ $0 == *DFÜ* && $0 == *Übertragung* ]]' \
  "$out"
for word in --help --version KORVANE_HOME KORVANE_COM1 KORVANE_COM2 korvane-demo "man korvane"; do
  check "the usage names $word" grep -qF -- "$word" <<<"$out"
done
check "no line of the usage is longer than 80 columns" \
  bash -c '! LC_ALL=C.UTF-8 awk "length > 80 { bad = 1 } END { exit !bad }" <<<"$0"' "$out"

# A command line the program cannot take: a German error naming what is wrong on stderr, nothing
# on stdout, the exit code 2, without a display.
for arguments in "--colour" "--port COM3" "--rate 4000001" "--rate" "-display :97 --device="; do
  # shellcheck disable=SC2086
  run $arguments
  check "korvane $arguments ends with 2 ($status) and nothing on stdout" \
    test "$status" -eq 2 -a -z "$out"
  check "korvane $arguments says in German what is wrong ($(head -n 1 "$err"))" \
    grep -qE '^korvane: .*(unbekannt|ungültig|fehlt|braucht)' "$err"
done
for word in --port --device --rate --home; do
  run --help
  check "the usage names $word" grep -qF -- "$word" <<<"$out"
done

"${no_display[@]}" "$program" --help >/dev/full 2>/dev/null
status=$?
check "a usage that cannot be written ends with an error ($status)" test "$status" -ne 0

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
