#!/usr/bin/env bash
# The bash completions offer each program's options, and whole file names
# elsewhere (spaces, quotes and a leading dash kept), with bash-completion's
# own helpers loaded and without them.
#   tests/cli/completion_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir sub
touch report.pdf report.pdf.zvx "sub/a file.txt" "it's here.txt" -- "-x.txt"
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
