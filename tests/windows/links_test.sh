#!/bin/sh
# A link planted at the output's name or at its temporary name is never
# written through by zelvo-encode.exe: the name is replaced, what the link
# points to stays. Wine shows a POSIX link to Windows programs as the file
# it points to, which is the harder case: the name looks taken by a file.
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
exit $failed
