#!/bin/sh
# The password test on a corpus of this machine's files (see
# build_corpus.py and run_corpus.py), in a folder of its own:
#   corpus_test.sh PROGRAM                          on this system
#   corpus_test.sh PROGRAM.exe WINE_PREFIX LINUX    under wine, and the
#     verdicts compared with the Linux build's on the same files
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
python3 "$here/build_corpus.py" "$work/corpus" 3 "$here/../.." || exit 1
if [ $# -eq 1 ]; then
  exec python3 "$here/run_corpus.py" "$program" "$work/corpus"
fi
prefix=$2 linux=$3
[ -x "$linux" ] || { echo "no Linux build to compare with (make test first)"; exit 77; }
failed=0
python3 "$here/run_corpus.py" "$linux" "$work/corpus" --verdicts "$work/linux" >/dev/null || {
  echo "the Linux build misses the goals"; failed=1; }
python3 "$here/run_corpus.py" "$program" "$work/corpus" --verdicts "$work/windows" \
  --runner "$here/../../cmake/wine-run $prefix" || failed=1
diff "$work/linux" "$work/windows" || { echo "the verdicts differ"; failed=1; }
exit $failed
