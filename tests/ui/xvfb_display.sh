# Sourced by the tests that need a real X server (bash).
#
# start_xvfb: starts Xvfb on a display that the server itself finds free
# (-displayfd), so that two suites at once never take the same one, waits
# until it takes connections, and exports DISPLAY; XVFB_PID is its pid.
# Fails when no server could start.
start_xvfb() {
  local folder display
  folder=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-xvfb.XXXXXXXX") || return 1
  mkfifo "$folder/display" || { rm -rf "$folder"; return 1; }
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$folder/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  # The number comes once the server listens; nothing if it ended first.
  read -r display <"$folder/display"
  rm -rf "$folder"
  [ -n "$display" ] || return 1
  export DISPLAY=":$display"
}
