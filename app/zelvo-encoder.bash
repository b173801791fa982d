# bash completion for zelvo-encoder: its options, and a file to open.
_zelvo_encoder() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-h --help -V --version' -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _zelvo_encoder zelvo-encoder
