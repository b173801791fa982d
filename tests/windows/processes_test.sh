#!/bin/sh
# zelvo-encode.exe beside other processes under wine. A second program on
# a file that a pass holds is refused at once. Ctrl-C, which wine gives
# as SIGINT turned into the console's Ctrl-C: midway through a pass, the block being written is
# finished, the temporary file goes, the source stays as it was, and the
# status is STATUS_CONTROL_C_EXIT (0xC000013A, of which a POSIX parent
# sees 58). While it waits for a password on a pipe: the wait ends so.
# A pass is held (SIGSTOP) midway while the other program starts or the
# signal is sent, so that however busy the machine is it cannot end first.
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

# Stops the pass once it is writing (its temporary file is there); true
# when it is held midway, false when it ended before it could be held.
hold_midway() {
  while [ ! -e big.binzelvo ] && kill -0 "$1" 2>/dev/null; do sleep 0.05; done
  kill -STOP "$1" 2>/dev/null
  [ -e big.binzelvo ] && return 0
  kill -CONT "$1" 2>/dev/null
  return 1
}

# Held in place by one pass: neither read nor replaced by another.
for attempt in 1 2 3 4 5; do
  wine "$program" -i --password-file pw big.bin &
  first=$!
  if hold_midway "$first"; then
    wine "$program" -c --password-file pw big.bin > /dev/null 2> err.txt
    [ $? -eq 1 ] && grep -q 'in use' err.txt || { cat err.txt; echo "a second pass got in"; failed=1; }
    kill -CONT "$first"
    held=1
  fi
  wait "$first" || { echo "the first pass failed"; failed=1; }
  cp big.orig big.bin
  [ -n "${held:-}" ] && break
done
[ -n "${held:-}" ] || { echo "the first pass always ended before it could be held"; failed=1; }

# Sent while the pass is held midway. Wine hands the signal to a thread of
# its own that then tells the program; should the pass end meanwhile (the
# stop came too late, and the file is encoded whole), it is tried again.
for attempt in 1 2 3 4 5; do
  wine "$program" -i --password-file pw big.bin 2> err.txt &
  child=$!
  if hold_midway "$child"; then
    kill -INT "$child"
    kill -CONT "$child"
  fi
  wait "$child"
  status=$?
  if [ "$status" -eq 0 ] && [ ! -e big.binzelvo ] && ! cmp -s big.bin big.orig; then
    cp big.orig big.bin
    continue
  fi
  break
done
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
