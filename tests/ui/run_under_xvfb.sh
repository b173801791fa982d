#!/usr/bin/env bash
# Runs a window test on a real X server (Xvfb); skipped (77) where there is none.
command -v Xvfb >/dev/null 2>&1 || exit 77
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb || { echo "Xvfb did not start" >&2; exit 1; }
trap 'kill $XVFB_PID 2>/dev/null' EXIT
QT_QPA_PLATFORM=xcb "$@"
