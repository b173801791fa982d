#!/usr/bin/env bash
# Starts the window under Xvfb with a window manager and the accessibility
# bus, and lets tests/ui/atspi_walk.py listen as a screen reader would.
#   atspi_names_test.sh PROGRAM     (77: a tool is missing)
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb jwm xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || exit 77
done
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || exit 77
for n in $(seq 70 89); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
Xvfb ":$n" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
DISPLAY=":$n" timeout 90 dbus-run-session -- bash -c '
  jwm >/dev/null 2>&1 &
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$0" >/dev/null 2>&1 &
  app=$!
  /usr/bin/python3 "$1"
  status=$?
  kill $app
  exit $status' "$program" "$here/atspi_walk.py" 2> >(grep -v -e "fd limit" -e "Activat" -e SpiRegistry >&2)
