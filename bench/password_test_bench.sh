#!/bin/sh
# How long -t takes on files of 1 GiB: it reads a few MiB of each (its
# start and its end), whatever the size, so each answer should come in a
# small fraction of a second. Not a test: the figures depend on the machine.
#   bench/password_test_bench.sh [build/cli/zelvo-encode] [folder for the files]
set -eu
program=$(cd "$(dirname "${1:-build/cli/zelvo-encode}")" && pwd)/$(basename "${1:-build/cli/zelvo-encode}")
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/zelvo-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'kirmizielmali\n' > pw
printf 'kirmizielmaLi\n' > slip
# Text, random bytes, and a gzip stream of text: 1 GiB each, encoded.
yes 'A line of plain text, as a log or a listing holds them, line after line.' |
  head -c 1073741824 > text
head -c 1073741824 /dev/urandom > random
yes 'A line of plain text, as a log or a listing holds them, line after line.' |
  head -c 1073741824 | gzip -1 > text.gz
for f in text random text.gz; do
  "$program" -q -f --password-file=pw -o "$f.zvx" "$f"
  rm "$f"
done
sync
for f in text.zvx random.zvx text.gz.zvx; do
  for password in pw slip; do
    start=$(date +%s.%N)
    "$program" -t --password-file=$password "$f" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    printf '%-12s %-5s %s s\n' "$f" "$password" "$(echo "$end - $start" | bc)"
  done
done
