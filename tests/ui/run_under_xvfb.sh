#!/bin/sh
# Runs a window test on a real X server (Xvfb); skipped (77) where there is none.
command -v xvfb-run >/dev/null 2>&1 || exit 77
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
