#!/bin/sh
# Runs a test with a home, XDG folders and a runtime folder of its own,
# removed afterwards: what the window, Qt, the fonts or the accessibility
# bus would write there never reaches the folders of whoever runs the suite.
#   in_own_home.sh PROGRAM [ARGUMENT]...
home=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-home.XXXXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/.local/state" "$home/runtime" &&
  chmod 700 "$home/runtime" || exit 1
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
  XDG_DATA_HOME=$home/.local/share XDG_STATE_HOME=$home/.local/state \
  XDG_RUNTIME_DIR=$home/runtime "$@"
