#!/bin/bash
# Takes docs/window-windows.png: zelvo-encoder.exe at start under wine, in
# a wine desktop of its own (so that wine draws the window's frame) on a
# private Xvfb. Usage: win32/screenshot.sh BUILD-WINDOWS-FOLDER OUTPUT.PNG
set -euo pipefail
build=$(cd "$1" && pwd)
output=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-shot.XXXXXXXX")
source "$here/tests/ui/xvfb_display.sh"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The tests' prefix, less its null graphics driver.
"$here/cmake/wine-prefix" "$build/wine-prefix"
cp -a "$build/wine-prefix" "$WINEPREFIX"
rm -f "$WINEPREFIX/.made"
start_xvfb
wine reg delete 'HKCU\Software\Wine\Drivers' /v Graphics /f >/dev/null 2>&1
wine explorer /desktop=zelvo,700x480 "$build/win32/zelvo-encoder.exe" >/dev/null 2>&1 &
# Shown once its window has a name in the desktop; then painted.
for _ in $(seq 1 600); do
  xdotool search --name "zelvo" >/dev/null 2>&1 && \
    [ -n "$(WINEDEBUG=-all xwininfo -root -tree 2>/dev/null | grep -i zelvo)" ] && break
  sleep 0.1
done
sleep 2  # the desktop window paints after it maps; no sign of that reaches X
import -window root -crop 500x360+178+97 +repage "$output"
