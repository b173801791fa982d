#!/usr/bin/env bash
# The bash completions offer each program's options, and files elsewhere.
#   tests/cli/completion_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch report.pdf report.pdf.zvx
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
source "$source_dir/cli/zelvo-encode.bash"
source "$source_dir/app/zelvo-encoder.bash"
function=_zelvo_encode
expect "zelvo-encode --de" --decode "$(complete_line zelvo-encode --de)"
expect "zelvo-encode -" --recursive "$(complete_line zelvo-encode -)"
expect "zelvo-encode rep" report.pdf.zvx "$(complete_line zelvo-encode rep)"
expect "zelvo-encode -o rep" report.pdf "$(complete_line zelvo-encode -o rep)"
[ -z "$(complete_line zelvo-encode -S '')" ] || { echo "-S offers files"; fail=1; }
function=_zelvo_encoder
expect "zelvo-encoder --v" --version "$(complete_line zelvo-encoder --v)"
expect "zelvo-encoder r" report.pdf "$(complete_line zelvo-encoder r)"
[ "$(complete -p zelvo-encode)" = "complete -o filenames -F _zelvo_encode zelvo-encode" ] || fail=1
exit $fail
