#!/usr/bin/env bash
# Starts the window under Xvfb with a window manager and the accessibility
# bus, and lets tests/ui/atspi_walk.py listen as a screen reader would.
#   atspi_names_test.sh PROGRAM     (77: a tool is missing)
set -uo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb jwm xdotool dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || exit 77
done
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || exit 77
. "$here/xvfb_display.sh"
start_xvfb || { echo "Xvfb did not start" >&2; exit 1; }
trap 'kill $XVFB_PID 2>/dev/null' EXIT
timeout 90 dbus-run-session -- bash -c '
  jwm >/dev/null 2>&1 &
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  # The window manager has set up the root window, and the bus answers.
  until xdotool get_num_desktops >/dev/null 2>&1; do sleep 0.05; done
  until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress >/dev/null 2>&1; do sleep 0.05; done
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$0" >/dev/null 2>&1 &
  app=$!
  /usr/bin/python3 "$1"
  status=$?
  kill $app
  exit $status' "$program" "$here/atspi_walk.py" 2> >(grep -v -e "fd limit" -e "Activat" -e SpiRegistry >&2)
