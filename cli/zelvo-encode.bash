# bash completion for zelvo-encode: its options, and files for the rest.
_zelvo_encode() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
  -o | --output | --password-file)
    COMPREPLY=($(compgen -f -- "$cur"))
    return
    ;;
  -S | --suffix | --password-fd)
    COMPREPLY=()
    return
    ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-d --decode -S --suffix -c --stdout -o --output -i --in-place
      -r --recursive -f --force -n --no-clobber --password-file --password-fd -q --quiet
      -h --help -V --version' -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _zelvo_encode zelvo-encode
