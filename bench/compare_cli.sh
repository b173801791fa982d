#!/usr/bin/env bash
# The command line side by side: one large file against zelvo-pass, and
# many small files in one call against cp of the same files, as ratios of
# medians over interleaved rounds, in /dev/shm.
#   bench/compare_cli.sh [BUILD_DIR] [SIZE_MIB] [FILES] [ROUNDS]
set -euo pipefail
build=${1:-build}
size_mib=${2:-1024}
files=${3:-10000}
rounds=${4:-7}
work=$(mktemp -d /dev/shm/zelvo-cli-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

pass="$build/bench/zelvo-pass"
encode="$build/cli/zelvo-encode"
printf 'Zelvo-key-7\n' >"$work/password"
head -c $((size_mib * 1048576)) /dev/urandom >"$work/src"
mkdir "$work/many"
head -c $((files * 4096)) /dev/urandom | split -a 5 -d -b 4096 - "$work/many/f"

source "$(dirname "$0")/timing.sh"

declare -A times
names=(zelvo-pass zelvo-encode cp-many zelvo-encode-many)
for ((r = 0; r < rounds; r++)); do
  for name in "${names[@]}"; do
    rm -rf "$work/dst" "$work/copies" "$work/many"/*.zvx
    case $name in
      zelvo-pass) t=$(seconds "$pass" --key Zelvo-key-7 "$work/src" "$work/dst") ;;
      zelvo-encode) t=$(seconds "$encode" -q --password-file "$work/password" -o "$work/dst" "$work/src") ;;
      cp-many) mkdir "$work/copies"; t=$(seconds cp "$work"/many/f* "$work/copies") ;;
      zelvo-encode-many) t=$(seconds "$encode" -q --password-file "$work/password" "$work"/many/f*) ;;
    esac
    times[$name]+="$t "
  done
done

declare -A med
take_medians "${names[@]}"
for name in "${names[@]}"; do
  printf '%-18s median %.3f s over %d rounds\n' "$name" "${med[$name]}" "$rounds"
done
echo "zelvo-encode / zelvo-pass, ${size_mib} MiB:        $(ratio "${med[zelvo-encode]}" "${med[zelvo-pass]}")"
echo "zelvo-encode / cp, ${files} files of 4 KiB:  $(ratio "${med[zelvo-encode-many]}" "${med[cp-many]}")"
