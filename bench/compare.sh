#!/usr/bin/env bash
# Side-by-side speed of the pass against plain copies of the same file in
# the page cache, as ratios of medians over interleaved rounds: on tmpfs
# (/dev/shm) and on the disk's file system (warm cache), against dd, cp and
# the kernel's floor for writing one file (dd from /dev/zero, into room
# reserved first on the disk), in place with its fsync against dd
# conv=fsync, on two cores and on one (both pinned to CPU 0), through the
# window too (offscreen and under Xvfb), 10,000 files of 4 KiB through the
# command line against cp of the same files; then the same tmpfs copies
# with every core busy (one `yes` per core, started and stopped here); the
# window's start to first paint against a minimal widget program,
# instructions per byte (callgrind) and peak memory. The removal of each
# output and the sync before each disk run are outside the timing.
#   bench/compare.sh [BUILD_DIR] [SIZE_MIB] [ROUNDS] [DISK_DIR]
set -euo pipefail
build=${1:-build}
size_mib=${2:-1024}
rounds=${3:-7}
disk_dir=${4:-${TMPDIR:-/var/tmp}}
shm=$(mktemp -d /dev/shm/zelvo-bench.XXXXXX)
disk=$(mktemp -d "$disk_dir/zelvo-bench.XXXXXX")
xvfb_pid=
hogs=()
stop_hogs() { [ ${#hogs[@]} -gt 0 ] && kill "${hogs[@]}" 2>/dev/null; hogs=(); true; }
trap 'stop_hogs; rm -rf "$shm" "$disk"; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT

pass="$build/bench/zelvo-pass"
encode="$build/cli/zelvo-encode"
window_pass="$build/bench/zelvo-window-pass"
first_paint="$build/bench/zelvo-first-paint"
head -c $((size_mib * 1048576)) /dev/urandom >"$shm/src"
cp "$shm/src" "$disk/src"
cp "$shm/src" "$disk/inplace"
blocks=$((size_mib * 8))
: >"$shm/empty"
printf 'Zelvo-key-7\n' >"$shm/password"
mkdir "$shm/many"
head -c $((10000 * 4096)) /dev/urandom | split -a 5 -d -b 4096 - "$shm/many/f"
cat "$disk/src" >/dev/null  # warm

display=
if command -v Xvfb >/dev/null; then
  for n in $(seq 90 99); do
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    display=":$n"
    sleep 1
    break
  done
fi

source "$(dirname "$0")/timing.sh"
key=Zelvo-key-7

declare -A times
names=(dd cp floor zelvo-pass dd-disk cp-disk floor-disk zelvo-pass-disk dd-fsync-disk
  in-place-disk dd-2-cores zelvo-pass-2-cores dd-1-core zelvo-pass-1-core cp-many
  zelvo-encode-many zelvo-window-pass window-start-up)
[ -n "$display" ] && names+=(zelvo-window-pass-xvfb window-start-up-xvfb first-paint minimal-first-paint)
for ((r = 0; r < rounds; r++)); do
  for name in "${names[@]}"; do
    rm -rf "$shm/dst" "$disk/dst" "$shm/copies" "$shm/many"/*.zvx
    # Each disk run starts with nothing dirty, whatever ran before it.
    [[ $name == floor-disk ]] && fallocate -l $((size_mib * 1048576)) "$disk/dst"
    [[ $name == *-disk ]] && sync
    case $name in
      dd) t=$(seconds dd if="$shm/src" of="$shm/dst" bs=131072) ;;
      cp) t=$(seconds cp "$shm/src" "$shm/dst") ;;
      floor) t=$(seconds dd if=/dev/zero of="$shm/dst" bs=131072 count=$blocks) ;;
      zelvo-pass) t=$(seconds "$pass" --key "$key" "$shm/src" "$shm/dst") ;;
      dd-disk) t=$(seconds dd if="$disk/src" of="$disk/dst" bs=131072) ;;
      cp-disk) t=$(seconds cp "$disk/src" "$disk/dst") ;;
      floor-disk)
        t=$(seconds dd if=/dev/zero of="$disk/dst" bs=131072 count=$blocks conv=notrunc) ;;
      zelvo-pass-disk) t=$(seconds "$pass" --key "$key" "$disk/src" "$disk/dst") ;;
      dd-fsync-disk) t=$(seconds dd if="$disk/src" of="$disk/dst" bs=131072 conv=fsync) ;;
      in-place-disk) t=$(seconds "$pass" --key "$key" "$disk/inplace" "$disk/inplace") ;;
      dd-2-cores) t=$(seconds taskset -c 0,1 dd if="$shm/src" of="$shm/dst" bs=131072) ;;
      zelvo-pass-2-cores)
        t=$(seconds taskset -c 0,1 "$pass" --key "$key" "$shm/src" "$shm/dst") ;;
      dd-1-core) t=$(seconds taskset -c 0 dd if="$shm/src" of="$shm/dst" bs=131072) ;;
      zelvo-pass-1-core) t=$(seconds taskset -c 0 "$pass" --key "$key" "$shm/src" "$shm/dst") ;;
      cp-many) mkdir "$shm/copies" && t=$(seconds cp "$shm/many"/f* "$shm/copies/") ;;
      zelvo-encode-many)
        t=$(seconds "$encode" -q --password-file "$shm/password" "$shm/many"/f*) ;;
      zelvo-window-pass) t=$(seconds "$window_pass" "$shm/src" "$shm/dst" --key "$key") ;;
      window-start-up) t=$(seconds "$window_pass" "$shm/empty" "$shm/dst" --key "$key") ;;
      zelvo-window-pass-xvfb)
        t=$(DISPLAY=$display QT_QPA_PLATFORM=xcb seconds "$window_pass" "$shm/src" "$shm/dst" --key "$key") ;;
      window-start-up-xvfb)
        t=$(DISPLAY=$display QT_QPA_PLATFORM=xcb seconds "$window_pass" "$shm/empty" "$shm/dst" --key "$key") ;;
      first-paint | minimal-first-paint)
        flag=; [ "$name" = minimal-first-paint ] && flag=--minimal
        start=$(date +%s%N)
        painted=$(DISPLAY=$display QT_QPA_PLATFORM=xcb "$first_paint" $flag 2>/dev/null)
        t=$(awk -v a="$start" -v b="$painted" 'BEGIN {print (b - a) / 1e9}') ;;
    esac
    times[$name]+="$t "
  done
done

# Every core busy with other work: one `yes` per core.
for ((c = 0; c < $(nproc); c++)); do
  yes >/dev/null &
  hogs+=($!)
done
busy_names=(dd-busy cp-busy zelvo-pass-busy)
for ((r = 0; r < rounds; r++)); do
  for name in "${busy_names[@]}"; do
    rm -f "$shm/dst"
    case $name in
      dd-busy) t=$(seconds dd if="$shm/src" of="$shm/dst" bs=131072) ;;
      cp-busy) t=$(seconds cp "$shm/src" "$shm/dst") ;;
      zelvo-pass-busy) t=$(seconds "$pass" --key "$key" "$shm/src" "$shm/dst") ;;
    esac
    times[$name]+="$t "
  done
done
stop_hogs
names+=("${busy_names[@]}")

declare -A med
take_medians "${names[@]}"
for name in "${names[@]}"; do
  printf '%-24s median %.3f s over %d rounds (%d MiB)\n' "$name" "${med[$name]}" "$rounds" "$size_mib"
done
report() { echo "$1 $(ratio "${med[$2]}" "${med[$3]}")"; }
less_start_up() { awk -v a="${med[$1]}" -v b="${med[$2]}" 'BEGIN {print a - b}'; }
report "zelvo-pass / dd bs=131072, tmpfs:         " zelvo-pass dd
report "zelvo-pass / cp, tmpfs:                   " zelvo-pass cp
report "zelvo-pass / write floor, tmpfs:          " zelvo-pass floor
report "cp / dd, tmpfs:                           " cp dd
report "write floor / dd, tmpfs:                  " floor dd
report "zelvo-pass / dd bs=131072, disk (warm):   " zelvo-pass-disk dd-disk
report "zelvo-pass / cp, disk (warm):             " zelvo-pass-disk cp-disk
report "zelvo-pass / write floor, disk:           " zelvo-pass-disk floor-disk
report "cp / dd, disk:                            " cp-disk dd-disk
report "write floor / dd, disk:                   " floor-disk dd-disk
report "in place / dd conv=fsync, disk:           " in-place-disk dd-fsync-disk
report "zelvo-pass / dd, two cores (tmpfs):       " zelvo-pass-2-cores dd-2-cores
report "zelvo-pass / dd, one core (tmpfs):        " zelvo-pass-1-core dd-1-core
report "zelvo-encode / cp, 10,000 x 4 KiB (tmpfs):" zelvo-encode-many cp-many
report "zelvo-pass / cp, every core busy (tmpfs): " zelvo-pass-busy cp-busy
report "zelvo-pass / dd, every core busy (tmpfs): " zelvo-pass-busy dd-busy
report "zelvo-window-pass / zelvo-pass, offscreen:" zelvo-window-pass zelvo-pass
echo "  less its start-up ($(printf %.3f "${med[window-start-up]}") s):             $(ratio "$(less_start_up zelvo-window-pass window-start-up)" "${med[zelvo-pass]}")"
if [ -n "$display" ]; then
  report "zelvo-window-pass / zelvo-pass, Xvfb:     " zelvo-window-pass-xvfb zelvo-pass
  echo "  less its start-up ($(printf %.3f "${med[window-start-up-xvfb]}") s):             $(ratio "$(less_start_up zelvo-window-pass-xvfb window-start-up-xvfb)" "${med[zelvo-pass]}")"
  printf 'start to first paint, Xvfb: window %.0f ms, minimal widget program %.0f ms\n' \
    "$(awk -v a="${med[first-paint]}" 'BEGIN {print a * 1000}')" \
    "$(awk -v a="${med[minimal-first-paint]}" 'BEGIN {print a * 1000}')"
fi

if command -v valgrind >/dev/null; then
  head -c $((64 * 1048576)) "$shm/src" >"$shm/small"
  rm -f "$shm/dst"
  valgrind --tool=callgrind --callgrind-out-file="$shm/cg.out" \
    "$pass" --key "$key" "$shm/small" "$shm/dst" >/dev/null 2>"$shm/cg.log"
  ir=$(grep -o 'Collected : [0-9]*' "$shm/cg.log" | grep -o '[0-9]*$')
  echo "user-space instructions per byte (64 MiB): $(ratio "$ir" $((64 * 1048576)))"
fi

for file in small src; do
  [ -f "$shm/$file" ] || continue
  rm -f "$shm/dst"
  kib=$( { /usr/bin/time -f %M "$pass" --key k "$shm/$file" "$shm/dst" >/dev/null; } 2>&1 )
  printf 'peak RSS for %s MiB: %s KiB\n' "$(( $(stat -c %s "$shm/$file") / 1048576 ))" "$kib"
done
