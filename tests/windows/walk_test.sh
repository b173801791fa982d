#!/bin/sh
# The -r walk of zelvo-encode.exe under wine, with what wine can make: a
# POSIX link to a folder (which wine lists as a reparse point without a
# tag) is passed over, and the walk does not go out of the tree; stopped
# midway (Ctrl-C, which wine gives as SIGINT), the file being worked is
# left as it was and the files after it are not touched.
set -u
program=$1
export WINEPREFIX=$2 WINEDEBUG=-all
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'k\n' > pw
failed=0

mkdir -p tree/sub outside
printf 'inside' > tree/sub/f
printf 'outside' > outside/o
ln -s ../outside tree/link
ln -s ../outside tree/sub/deeper
wine "$program" -v -r --password-file pw tree 2> err.txt || { cat err.txt; echo "the walk failed"; failed=1; }
[ "$(ls outside)" = o ] || { echo "the walk went through a link:"; ls outside; failed=1; }
[ -e tree/sub/f.zvx ] || { echo "tree/sub/f was not done"; failed=1; }
[ "$(wc -l < err.txt)" -eq 1 ] || { cat err.txt; echo "more than tree/sub/f was told"; failed=1; }

# Stopped at work on tree/a: tree/a stays as it was, tree/b is not begun,
# and the status says how it ended (0xC000013A, of which a POSIX parent
# sees 58). Should the pass end before the stop reaches it, it is tried
# again.
mkdir -p stop
head -c 300000000 /dev/urandom > stop/a
cp stop/a a.orig
printf 'after' > stop/b
for attempt in 1 2 3 4 5; do
  wine "$program" -i -r --password-file pw stop 2> err.txt &
  walk=$!
  while [ ! -e stop/azelvo ] && kill -0 "$walk" 2>/dev/null; do sleep 0.05; done
  kill -STOP "$walk" 2>/dev/null
  if [ -e stop/azelvo ]; then
    kill -INT "$walk"
  fi
  kill -CONT "$walk" 2>/dev/null
  wait "$walk"
  status=$?
  if [ "$status" -eq 0 ]; then  # the stop came too late: put back and tried again
    cp a.orig stop/a
    printf 'after' > stop/b
    continue
  fi
  break
done
[ "$status" -eq 58 ] || { cat err.txt; echo "status $status, not 58"; failed=1; }
grep -q 'stop: interrupted' err.txt || { cat err.txt; echo "no message"; failed=1; }
cmp -s stop/a a.orig || { echo "stop/a changed"; failed=1; }
[ "$(cat stop/b)" = after ] || { echo "stop/b was encoded after the stop"; failed=1; }
[ "$(ls stop)" = "a
b" ] || { echo "left in stop:"; ls stop; failed=1; }
exit $failed
