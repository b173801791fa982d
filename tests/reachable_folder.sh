# Sourced by the tests that run a program as another user (as_user, the
# command that becomes that user, empty for this one):
# `reachable_folder NAME` sets `work` to a new folder that user can enter,
# whatever this checkout's and TMPDIR's modes, in the first of the usual
# places that it can enter, and removes it when the script ends.
reachable_folder() {
  work=
  local base candidate
  for base in "${TMPDIR:-/tmp}" /tmp /var/tmp /dev/shm; do
    [ -d "$base" ] || continue
    candidate=$(mktemp -d "$base/zelvo-$1.XXXXXX") || continue
    chmod 755 "$candidate"
    if "${as_user[@]}" test -x "$candidate"; then
      work=$candidate
      break
    fi
    rm -rf "$candidate"
  done
  [ -n "$work" ] || { echo "no folder the other user can reach"; exit 77; }
  trap 'rm -rf "$work"' EXIT
}
