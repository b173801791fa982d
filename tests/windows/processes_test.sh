#!/bin/sh
# zelvo-encode.exe beside other processes under wine. A second program on
# a file that a pass holds is refused at once. Ctrl-C, which wine gives
# as SIGINT turned into the console's Ctrl-C: midway through a pass, the block being written is
# finished, the temporary file goes, the source stays as it was, and the
# status is STATUS_CONTROL_C_EXIT (0xC000013A, of which a POSIX parent
# sees 58). While it waits for a password on a pipe: the wait ends so.
set -u
program=$1
export WINEPREFIX=$2 WINEDEBUG=-all
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
head -c 300000000 /dev/urandom > big.bin
cp big.bin big.orig
printf 'k\n' > pw
failed=0

# Held in place by one pass: neither read nor replaced by another.
wine "$program" -i --password-file pw big.bin &
first=$!
while [ ! -e big.binzelvo ] && kill -0 "$first" 2>/dev/null; do sleep 0.05; done
if [ -e big.binzelvo ]; then
  wine "$program" -c --password-file pw big.bin > /dev/null 2> err.txt
  [ $? -eq 1 ] && grep -q 'in use' err.txt || { cat err.txt; echo "a second pass got in"; failed=1; }
fi
wait "$first" || { echo "the first pass failed"; failed=1; }
cp big.orig big.bin

wine "$program" -i --password-file pw big.bin 2> err.txt &
child=$!
# Sent once the pass is writing: its temporary file is there.
while [ ! -e big.binzelvo ] && kill -0 "$child" 2>/dev/null; do sleep 0.05; done
[ -e big.binzelvo ] || { echo "the pass ended before it could be stopped"; exit 77; }
kill -INT "$child"
wait "$child"
status=$?
cat err.txt
[ "$status" -eq 58 ] || { echo "status $status, not 58"; failed=1; }
[ ! -e big.binzelvo ] || { echo "the temporary file stayed"; failed=1; }
cmp -s big.bin big.orig || { echo "the source changed"; failed=1; }
grep -q 'big.bin: interrupted' err.txt || { echo "no message"; failed=1; }

# The password from a FIFO whose writer writes nothing: sent once the
# program has opened it.
mkfifo password
sleep 600 > password &
writer=$!
wine "$program" --password-file "$(pwd)/password" big.bin 2> err.txt &
child=$!
opened() {
  for fd in /proc/"$child"/fd/*; do
    [ "$(readlink "$fd")" = "$work/password" ] && return 0
  done
  return 1
}
while ! opened && kill -0 "$child" 2>/dev/null; do sleep 0.05; done
kill -INT "$child"
wait "$child"
status=$?
kill "$writer"
cat err.txt
[ "$status" -eq 58 ] || { echo "waiting: status $status, not 58"; failed=1; }
grep -q 'interrupted' err.txt || { echo "waiting: no message"; failed=1; }
cmp -s big.bin big.orig || { echo "waiting: the source changed"; failed=1; }
exit $failed
