# bash completion for zelvo-encode: its options, and files for the rest.
# Names come whole, spaces and quotes and all: bash-completion's own
# _filedir where it is loaded, else one name a line.
_zelvo_encode_files() {
  if declare -F _filedir >/dev/null; then
    _filedir
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$1")
  fi
}

_zelvo_encode() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} i
  COMPREPLY=()
  case $prev in
  -o | --output | --password-file)
    _zelvo_encode_files "$cur"
    return
    ;;
  -S | --suffix | --password-fd)
    return
    ;;
  esac
  # After --, every word is a file, one that starts with - too.
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      _zelvo_encode_files "$cur"
      return
    fi
  done
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-d --decode -t --test -S --suffix -c --stdout -o
      --output -i --in-place -r --recursive -f --force -n --no-clobber -k --keep
      --password-file --password-fd -q --quiet -v --verbose -h --help -V --version' -- "$cur")
  else
    _zelvo_encode_files "$cur"
  fi
}
complete -F _zelvo_encode zelvo-encode
