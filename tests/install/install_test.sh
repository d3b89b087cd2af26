#!/usr/bin/env bash
# The installed tree as a user and another program meet it: `cmake --install` of this build into
# a temporary prefix, then
#   - the files of the layout are there (program, libraries, header, pkg-config file, manual
#     page, desktop entry, icons, AppStream data, documents, the demonstration);
#   - libpaketo has its SONAME and the links for it, and no installed binary has a RUNPATH that
#     is not relative to itself ($ORIGIN) or that names the build tree;
#   - the installed program answers --version without a display, with its libraries from the
#     prefix, also once the whole tree is moved elsewhere;
#   - a small C program built with `pkg-config --cflags --libs paketo` links and calls TRANSFER;
#   - paketo.h compiles on its own as C;
#   - the manual page renders without warnings, the desktop entry and the AppStream data pass
#     their validators (where desktop-file-utils and appstream are installed);
#   - korvane-demo starts the program on its own folder with the demonstration's remote system,
#     and both end on SIGTERM.
#
# Usage: install_test.sh BUILD_DIR
# The environment gives the layout (KORVANE_INSTALL_BINDIR, _LIBDIR, _LIBEXECDIR, _INCLUDEDIR,
# _DATADIR, _MANDIR, _DOCDIR, all below the prefix), KORVANE_VERSION, KORVANE_APPSTREAM_ID,
# KORVANE_CC and KORVANE_C_FLAGS (the C compiler and the flags a program linking this build's
# libraries needs, the sanitizers').
set -uo pipefail

build=$1
work=$(mktemp -d)
demo_group=""
cleanup() {
  if [ -n "$demo_group" ]; then kill -KILL -- "-$demo_group" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...: passes when COMMAND succeeds
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

prefix="$work/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAILED: cmake --install" >&2
  exit 1
fi

bin="$prefix/$KORVANE_INSTALL_BINDIR"
lib="$prefix/$KORVANE_INSTALL_LIBDIR"
libexec="$prefix/$KORVANE_INSTALL_LIBEXECDIR"
data="$prefix/$KORVANE_INSTALL_DATADIR"
man1="$prefix/$KORVANE_INSTALL_MANDIR/man1"
doc="$prefix/$KORVANE_INSTALL_DOCDIR"

# The layout.
for file in "$bin/korvane" "$bin/korvane-demo" "$libexec/korvane/korvane_demo_home"; do
  check "$file is an installed program" test -x "$file"
done
for file in "$lib/korvane/libkorvane_platform.so" "$prefix/$KORVANE_INSTALL_INCLUDEDIR/paketo.h" \
    "$lib/pkgconfig/paketo.pc" "$man1/korvane.1.gz" "$man1/korvane-demo.1.gz" \
    "$data/applications/korvane.desktop" "$data/icons/hicolor/48x48/apps/korvane.png" \
    "$data/pixmaps/korvane.xpm" "$data/metainfo/$KORVANE_APPSTREAM_ID.metainfo.xml" \
    "$data/korvane/demo/demo_system.py" "$data/korvane/demo/DEMODATEI.TXT" \
    "$doc/copyright" "$doc/changelog.gz"; do
  check "$file is installed" test -f "$file"
done
check "nothing but the platform library is in the private library folder" \
  test "$(ls "$lib/korvane")" = libkorvane_platform.so

# libpaketo: the file with the full version, the SONAME link to it and the development link.
soname=$(readelf -d "$lib/libpaketo.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
check "libpaketo's SONAME is libpaketo.so.N ($soname)" \
  bash -c '[[ $0 =~ ^libpaketo\.so\.[0-9]+$ ]]' "$soname"
check "the SONAME is a link to the library with the full version" \
  test "$(readlink "$lib/$soname")" = "$soname.$(cut -d. -f2- <<<"$KORVANE_VERSION")" -a \
  -f "$lib/$soname.$(cut -d. -f2- <<<"$KORVANE_VERSION")" -a ! -L "$lib/$soname.$(cut -d. -f2- <<<"$KORVANE_VERSION")"
check "libpaketo.so links to the SONAME" test "$(readlink "$lib/libpaketo.so")" = "$soname"
check "the platform library is no public library" test ! -e "$lib/libkorvane_platform.so"

# Every installed binary finds its libraries relative to its own place, never in the build tree.
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  while IFS= read -r path; do
    check "RUNPATH $path of ${file#"$prefix"/} is relative to the binary" \
      bash -c '[[ $0 == "\$ORIGIN"* ]]' "$path"
  done < <(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p' | tr ':' '\n')
  check "no RUNPATH of ${file#"$prefix"/} names the build tree" \
    bash -c '! readelf -d "$0" | grep -E "R(UN)?PATH" | grep -qF "$1"' "$file" "$build"
done < <(find "$prefix" -type f -print0)

# The installed program answers without a display, with the libraries of the prefix.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH QT_QPA_PLATFORM=xcb)
# Where the dynamic loader finds the library $2 for the binary $1 (its real path).
loaded_from() {
  local path
  path=$(env -u LD_LIBRARY_PATH ldd "$1" | sed -n "s/^[[:space:]]*$2 => \(.*\) (0x.*/\1/p")
  [ -n "$path" ] && realpath "$path"
}
check "the installed program takes libpaketo from the prefix" \
  test "$(loaded_from "$bin/korvane" "$soname")" = "$(realpath "$lib/$soname")"
check "the installed program takes the platform library from the private folder" \
  test "$(loaded_from "$bin/korvane" libkorvane_platform.so)" = \
  "$(realpath "$lib/korvane/libkorvane_platform.so")"
check "libpaketo takes the platform library from the private folder" \
  test "$(loaded_from "$lib/$soname" libkorvane_platform.so)" = \
  "$(realpath "$lib/korvane/libkorvane_platform.so")"
check "the installed program finds every library it needs" \
  bash -c '! env -u LD_LIBRARY_PATH ldd "$0" | grep -q "not found"' "$bin/korvane"
version=$("${no_display[@]}" "$bin/korvane" --version 2>"$work/version.err")
status=$?
check "the installed korvane --version prints \"Korvane $KORVANE_VERSION\" ($version)" \
  test "$status" -eq 0 -a "$version" = "Korvane $KORVANE_VERSION" -a ! -s "$work/version.err"

moved="$work/moved"
mv "$prefix" "$moved"
version=$("${no_display[@]}" "$moved/$KORVANE_INSTALL_BINDIR/korvane" --version 2>/dev/null)
check "the tree moved as a whole still runs (no absolute path to the prefix)" \
  test "$version" = "Korvane $KORVANE_VERSION"
mv "$moved" "$prefix"

# Paketo for another program: its header alone as C, and a program built with pkg-config.
check "paketo.h compiles on its own as C" \
  "$KORVANE_CC" -std=c99 -pedantic -Wall -Wextra -Werror -fsyntax-only -x c \
  "$prefix/$KORVANE_INSTALL_INCLUDEDIR/paketo.h"
cat >"$work/transfer.c" <<'EOF'
#include <paketo.h>
#include <stdio.h>

/* A port number no one opened: the transfer ends at once with a result code. */
int main(void) {
  int missing = TRANSFER("/nonexistent/file", 200, 1, 0, NULL);
  int unopened = TRANSFER(SOURCE, 200, 1, 0, NULL);
  int reserved = TRANSFER(SOURCE, 200, 1, 1, NULL);
  printf("%d %d %d\n", missing, unopened, reserved);
  return 0;
}
EOF
flags=$(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs paketo)
check "pkg-config names the prefix ($flags)" \
  bash -c '[[ $0 == *"-I$1/"* && $0 == *"-L$2"* && $0 == *-lpaketo* ]]' "$flags" "$prefix" "$lib"
# shellcheck disable=SC2086  # the flags are words
if "$KORVANE_CC" $KORVANE_C_FLAGS -DSOURCE="\"$work/transfer.c\"" "$work/transfer.c" -o "$work/transfer" \
    $flags -Wl,-rpath,"$lib" 2>"$work/cc.err"; then
  echo "ok: a C program built with pkg-config --cflags --libs paketo links"
  codes=$(env -u LD_LIBRARY_PATH "$work/transfer")
  check "TRANSFER answers 103 (no file), 258 (the port is not open), 256 (reserved): $codes" \
    test "$codes" = "103 258 256"
else
  cat "$work/cc.err" >&2
  check "a C program built with pkg-config --cflags --libs paketo links" false
fi

# The manual page renders cleanly and tells what it must.
if command -v man >/dev/null; then
  page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man1/korvane.1.gz" \
         2>"$work/man.err")
  check "man renders korvane(1) without warnings" test -n "$page" -a ! -s "$work/man.err"
  cat "$work/man.err" >&2
  for word in KORVANE_HOME KORVANE_COM1 KORVANE_COM2 XDG_DATA_HOME XDG_CONFIG_HOME KORVANE.INI \
      KORVANE.STM KORVANE.PRM --help --version korvane-demo VORFÜHRUNG; do
    check "korvane(1) tells of $word" grep -qF -- "$word" <<<"$page"
  done
  check "korvane-demo(1) is korvane(1)" \
    test "$(zcat "$man1/korvane-demo.1.gz")" = ".so man1/korvane.1"
else
  echo "note: man is not installed; the manual page is not rendered"
fi

# The desktop's validators, where they are installed (scripts/setup.sh --package).
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate passes the desktop entry" \
    desktop-file-validate "$data/applications/korvane.desktop"
  check "the desktop entry starts the installed program's name" \
    grep -qx 'Exec=korvane' "$data/applications/korvane.desktop"
else
  echo "note: desktop-file-validate is not installed"
fi
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate passes the AppStream data" \
    appstreamcli validate --no-net "$data/metainfo/$KORVANE_APPSTREAM_ID.metainfo.xml"
else
  echo "note: appstreamcli is not installed"
fi

# The demonstration from the installed tree: korvane-demo in a session of its own (so that the
# whole group can be looked at), the program offscreen on the demo's folder, then SIGTERM.
xdg="$work/xdg"
home="$xdg/korvane-demo"
mkdir -p "$xdg"
setsid env -u KORVANE_HOME -u KORVANE_COM1 XDG_DATA_HOME="$xdg" QT_QPA_PLATFORM=offscreen \
  "$bin/korvane-demo" >"$work/demo.out" 2>"$work/demo.err" &
demo_group=$!
lock_held() {
  [ -e "$home/.korvane.lock" ] && ! flock -n "$home/.korvane.lock" true
}
check "korvane-demo starts the program on its folder" wait_for 60 lock_held
check "korvane-demo prepared the folder" \
  test -s "$home/KORVANE.STM" -a -s "$home/DEMO.SCR" -a -s "$home/KORVANE.INI"
check "the number book names the demonstration's running system" \
  bash -c 'port=$(cat "$0/.demo-port") && grep -q "127.0.0.1:$port" "$0/KORVANE.INI"' "$home"
kill -TERM "$demo_group" 2>/dev/null
demo_ended() { ! kill -0 "$demo_group" 2>/dev/null; }
check "korvane-demo ends on SIGTERM" wait_for 30 demo_ended
wait "$demo_group"
status=$?
check "korvane-demo ends with the program's exit code 0 ($status)" test "$status" -eq 0
group_gone() { ! kill -0 -- "-$demo_group" 2>/dev/null; }
check "the demonstration's remote system ended with it" wait_for 30 group_gone
if [ "$status" -ne 0 ]; then cat "$work/demo.err" >&2; fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "all checks passed"
