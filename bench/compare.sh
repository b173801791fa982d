#!/usr/bin/env bash
# Side-by-side speed of the pass against plain copies of the same file in
# the page cache, as ratios of medians; then instructions per byte
# (callgrind) and peak memory at two file sizes.
#   bench/compare.sh [BUILD_DIR] [SIZE_MIB] [ROUNDS]
set -euo pipefail
build=${1:-build}
size_mib=${2:-1024}
rounds=${3:-7}
work=$(mktemp -d /dev/shm/zelvo-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

pass="$build/bench/zelvo-pass"
window_pass="$build/bench/zelvo-window-pass"
head -c $((size_mib * 1048576)) /dev/urandom >"$work/src"
: >"$work/empty"

seconds() {  # seconds taken by the command, output file removed first
  rm -f "$work/dst"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
minimum() { sort -g | head -n 1; }

declare -A times
names=(dd cp zelvo-pass)
# The window's own start-up is measured apart (the same run on an empty
# file), so that what hosting costs per block can be told from it.
[ -x "$window_pass" ] && names+=(zelvo-window-pass window-start-up)
for ((r = 0; r < rounds; r++)); do
  for name in "${names[@]}"; do
    case $name in
      dd) t=$(seconds dd if="$work/src" of="$work/dst" bs=131072) ;;
      cp) t=$(seconds cp "$work/src" "$work/dst") ;;
      zelvo-pass) t=$(seconds "$pass" "$work/src" "$work/dst" --key "Zelvo-key-7") ;;
      zelvo-window-pass) t=$(seconds "$window_pass" "$work/src" "$work/dst" --key "Zelvo-key-7") ;;
      window-start-up) t=$(seconds "$window_pass" "$work/empty" "$work/dst" --key "Zelvo-key-7") ;;
    esac
    times[$name]+="$t "
  done
done

# Medians, and minimums (the run least disturbed by the rest of the machine).
declare -A med low
for name in "${names[@]}"; do
  med[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
  low[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | minimum)
  printf '%-18s median %.3f s, min %.3f s over %d rounds (%d MiB)\n' \
    "$name" "${med[$name]}" "${low[$name]}" "$rounds" "$size_mib"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
report() {  # label, name, baseline
  echo "$1 median $(ratio "${med[$2]}" "${med[$3]}"), min $(ratio "${low[$2]}" "${low[$3]}")"
}
report "zelvo-pass / dd bs=131072:     " zelvo-pass dd
report "zelvo-pass / cp:               " zelvo-pass cp
if [ -n "${med[zelvo-window-pass]:-}" ]; then
  report "zelvo-window-pass / zelvo-pass:" zelvo-window-pass zelvo-pass
  hosted=$(awk -v a="${med[zelvo-window-pass]}" -v b="${med[window-start-up]}" 'BEGIN {print a - b}')
  echo "the same less the window's start-up (${med[window-start-up]} s): $(ratio "$hosted" "${med[zelvo-pass]}")"
fi

if command -v valgrind >/dev/null; then
  head -c $((64 * 1048576)) "$work/src" >"$work/small"
  rm -f "$work/dst"
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" \
    "$pass" "$work/small" "$work/dst" --key "Zelvo-key-7" >/dev/null 2>"$work/cg.log"
  ir=$(grep -o 'Collected : [0-9]*' "$work/cg.log" | grep -o '[0-9]*$')
  echo "user-space instructions per byte (64 MiB): $(ratio "$ir" $((64 * 1048576)))"
fi

for file in small src; do
  [ -f "$work/$file" ] || continue
  rm -f "$work/dst"
  kib=$( { /usr/bin/time -f %M "$pass" "$work/$file" "$work/dst" --key k >/dev/null; } 2>&1 )
  printf 'peak RSS for %s MiB: %s KiB\n' "$(( $(stat -c %s "$work/$file") / 1048576 ))" "$kib"
done
