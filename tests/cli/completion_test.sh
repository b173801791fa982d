#!/usr/bin/env bash
# The bash completions offer each program's options, and whole file names
# elsewhere (spaces, quotes and a leading dash kept), after -d or -t only
# those with the suffix and folders, with bash-completion's own helpers
# loaded and without them.
#   tests/cli/completion_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir sub reports
touch report.pdf report.pdf.zvx report.pdf.x "sub/a file.txt" "it's here.txt" -- "-x.txt"
fail=0
complete_line() {  # program words... -> COMPREPLY, one a line
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}"
}
expect() {  # what, wanted, got
  grep -qxF -- "$2" <<<"$3" || { echo "$1: '$2' not offered in: $3"; fail=1; }
}
expect_not() {  # what, unwanted, got
  ! grep -qxF -- "$2" <<<"$3" || { echo "$1: '$2' offered in: $3"; fail=1; }
}
# What, the words, and the names offered and not offered from "rep".
expect_decoding() {  # what words... : offered... : not offered...
  local what=$1 words=() got name
  shift
  while [ "$1" != : ]; do words+=("$1"); shift; done
  shift
  got=$(complete_line zelvo-encode "${words[@]}" rep)
  while [ "$1" != : ]; do expect "$what" "$1" "$got"; shift; done
  shift
  for name; do expect_not "$what" "$name" "$got"; done
}
expect_only() {  # what, wanted, got: that name alone, as one word
  [ "$3" = "$2" ] || { echo "$1: wanted only '$2', got: $3"; fail=1; }
}
check() {
  function=_zelvo_encode
  expect "zelvo-encode --de" --decode "$(complete_line zelvo-encode --de)"
  expect "zelvo-encode -" --recursive "$(complete_line zelvo-encode -)"
  expect "zelvo-encode --te" --test "$(complete_line zelvo-encode --te)"
  expect "zelvo-encode rep" report.pdf.zvx "$(complete_line zelvo-encode rep)"
  expect "zelvo-encode -o rep" report.pdf "$(complete_line zelvo-encode -o rep)"
  expect_only "zelvo-encode sub/a" "sub/a file.txt" "$(complete_line zelvo-encode sub/a)"
  expect_only "zelvo-encode it" "it's here.txt" "$(complete_line zelvo-encode it)"
  expect_only "zelvo-encode -o sub/a" "sub/a file.txt" "$(complete_line zelvo-encode -o sub/a)"
  expect_only "zelvo-encode -- -x" "-x.txt" "$(complete_line zelvo-encode -- -x)"
  [ -z "$(complete_line zelvo-encode -S '')" ] || { echo "-S offers files"; fail=1; }
  [ -z "$(complete_line zelvo-encode --suffix = '')" ] || { echo "--suffix= offers files"; fail=1; }
  expect_decoding "-d" -d : report.pdf.zvx reports : report.pdf report.pdf.x
  expect_decoding "--decode" --decode : report.pdf.zvx reports : report.pdf
  expect_decoding "-t" -t : report.pdf.zvx reports : report.pdf
  expect_decoding "--test" --test : report.pdf.zvx : report.pdf
  expect_decoding "-rd" -rd : report.pdf.zvx reports : report.pdf
  expect_decoding "-d after a file" report.pdf.zvx -d : report.pdf.zvx : report.pdf
  expect_decoding "-S .x -d" -S .x -d : report.pdf.x reports : report.pdf report.pdf.zvx
  expect_decoding "-d -S.x" -d -S.x : report.pdf.x : report.pdf.zvx
  expect_decoding "--suffix=.x -t" --suffix = .x -t : report.pdf.x : report.pdf.zvx
  expect_decoding "-t --suffix .x" -t --suffix .x : report.pdf.x : report.pdf.zvx
  expect_decoding "-d --" -d -- : report.pdf.zvx : report.pdf
  # A value is no option: -Sd is the suffix "d", -o d a file named d.
  expect_decoding "-Sd" -Sd : report.pdf report.pdf.zvx :
  expect_decoding "-o d" -o d : report.pdf report.pdf.zvx :
  expect_decoding "-d -o" -d -o : report.pdf report.pdf.zvx :
  function=_zelvo_encoder
  expect "zelvo-encoder --v" --version "$(complete_line zelvo-encoder --v)"
  expect "zelvo-encoder r" report.pdf "$(complete_line zelvo-encoder r)"
  expect_only "zelvo-encoder sub/a" "sub/a file.txt" "$(complete_line zelvo-encoder sub/a)"
  expect_only "zelvo-encoder -- -x" "-x.txt" "$(complete_line zelvo-encoder -- -x)"
}
source "$source_dir/cli/zelvo-encode.bash"
source "$source_dir/app/zelvo-encoder.bash"
[ "$(complete -p zelvo-encode)" = "complete -F _zelvo_encode zelvo-encode" ] || fail=1
check  # without bash-completion's helpers
helpers=/usr/share/bash-completion/bash_completion
if [ -r "$helpers" ]; then
  set +u
  source "$helpers"
  set -u
  declare -F _filedir >/dev/null || { echo "no _filedir in $helpers"; fail=1; }
  check
else
  echo "bash-completion is not installed: its helpers were not tried"
fi
exit $fail
