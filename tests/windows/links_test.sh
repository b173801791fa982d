#!/bin/sh
# A link planted at the output's name or at its temporary name is never
# written through by zelvo-encode.exe: the name is replaced, what the link
# points to stays. Wine shows a POSIX link to Windows programs as the file
# it points to, which is the harder case: the name looks taken by a file.
# Nor is a folder walked through that became a link after it was listed,
# nor one that became a link while it was walked (wine lets a POSIX
# process rename a folder that a Windows program holds; Windows does not).
set -u
program=$1
export WINEPREFIX=$2 WINEDEBUG=-all
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
printf 'k\n' > pw
printf 'data' > s.txt
printf 'victim' > victim
ln -s victim s.txt.zvx
ln -s victim s.txt.zvxzelvo
failed=0
wine "$program" -f --password-file pw s.txt || failed=1
[ "$(cat victim)" = victim ] || { echo "written through a link"; failed=1; }
[ -L s.txt.zvx ] && { echo "the link at the output's name stayed"; failed=1; }
printf '\017\012\037\012' > expected  # "data" XOR "k"
cmp -s s.txt.zvx expected || { echo "wrong output"; failed=1; }
[ -L s.txt.zvxzelvo ] || { echo "the link at the temporary name went"; failed=1; }

# A link at the temporary name that leads nowhere: the new file is never
# made through it (at its target), the link stays and another name is
# taken.
printf 'more' > t.txt
ln -s made-through-the-link t.txt.zvxzelvo
wine "$program" --password-file pw t.txt || failed=1
[ -e made-through-the-link ] && { echo "a new file was made through a link"; failed=1; }
[ -L t.txt.zvxzelvo ] || { echo "the dangling link at the temporary name went"; failed=1; }
[ -f t.txt.zvx ] || { echo "t.txt was not done"; failed=1; }

# The walk has listed tree/ and is at work on tree/a when tree/sub is
# swapped for a link: the link is passed over when its turn comes.
mkdir -p tree/sub elsewhere
truncate -s 256M tree/a
printf 'x' > tree/sub/x
printf 'v' > elsewhere/v
wine "$program" -q -r --password-file pw tree &
walk=$!
while [ ! -e tree/a.zvxzelvo ] && kill -0 "$walk" 2>/dev/null; do sleep 0.01; done
mv tree/sub tree/sub.real && ln -s ../elsewhere tree/sub
if [ -e tree/a.zvxzelvo ]; then  # still at tree/a: sub's turn comes after the swap
  wait "$walk" || { echo "the walk failed"; failed=1; }
  [ -e elsewhere/v.zvx ] && { echo "a folder swapped for a link was walked through"; failed=1; }
  [ -e tree/a.zvx ] || { echo "tree/a was not done"; failed=1; }
else
  wait "$walk"
  echo "the walk was past tree/a before the swap: that case is not tried"
fi

# The walk has listed tree2/sub and is at work on its first file, in
# place, when tree2/sub is swapped for a link to a folder holding a file
# of the same name as the next one: that file is never touched.
mkdir -p tree2/sub outside
truncate -s 256M tree2/sub/a
printf 'inside' > tree2/sub/b
printf 'outside' > outside/b
wine "$program" -q -i -r --password-file pw tree2 2> err.txt &
walk=$!
while [ ! -e tree2/sub/azelvo ] && kill -0 "$walk" 2>/dev/null; do sleep 0.01; done
kill -STOP "$walk" 2>/dev/null
if [ -e tree2/sub/azelvo ]; then
  mv tree2/sub tree2/sub.real && ln -s ../outside tree2/sub
  kill -CONT "$walk"
  wait "$walk"
  [ "$(cat outside/b)" = outside ] || { echo "a file in a folder swapped for a link was encoded"; failed=1; }
  [ "$(ls outside)" = b ] || { echo "files were made in the folder swapped in:"; ls outside; failed=1; }
else
  kill -CONT "$walk" 2>/dev/null
  wait "$walk"
  echo "the walk was past tree2/sub/a before it could be stopped: that case is not tried"
fi
exit $failed
