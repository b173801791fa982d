# bash completion for zelvo-encode: its options, and files for the rest;
# after -d or -t only the files with the suffix (-S's, else .zvx) and
# folders, as gzip's completion offers only .gz files there.
# Names come whole, spaces and quotes and all: bash-completion's own
# _filedir where it is loaded, else one name a line.
_zelvo_encode_files() {  # WORD [SUFFIX]: with SUFFIX, only its files and folders
  if declare -F _filedir >/dev/null; then
    _filedir
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$1")
  fi
  [[ -n ${2-} ]] || return
  local name kept=()
  for name in "${COMPREPLY[@]}"; do
    [[ $name == *"$2" || -d ${name/#\~/$HOME} ]] && kept+=("$name")
  done
  COMPREPLY=("${kept[@]}")
}

# Sets `decoding` when -d or -t comes before the current word, and `suffix`
# to the one in force. Short options may be run together (-rd, -S.x), and
# bash gives "--suffix=.x" as three words, the "=" one of them.
_zelvo_encode_mode() {
  local i word rest option
  decoding= suffix=.zvx
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
    --) break ;;
    --decode | --test) decoding=1 ;;
    --suffix=*) suffix=${word#--suffix=} ;;
    --suffix | --output | --password-file | --password-fd)
      [[ ${COMP_WORDS[i + 1]-} == = ]] && ((i++))
      ((i++))
      [[ $word == --suffix && i -lt COMP_CWORD ]] && suffix=${COMP_WORDS[i]}
      ;;
    --*) ;;
    -?*)
      rest=${word#-}
      while [[ -n $rest ]]; do
        option=${rest:0:1} rest=${rest:1}
        case $option in
        d | t) decoding=1 ;;
        S | o)  # the rest of the word is the value, else the next word
          if [[ -z $rest ]]; then
            ((i++))
            rest=${COMP_WORDS[i]-}
          fi
          [[ $option == S && i -lt COMP_CWORD ]] && suffix=$rest
          break
          ;;
        esac
      done
      ;;
    esac
  done
}

_zelvo_encode() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} i decoding suffix
  COMPREPLY=()
  [[ $prev == = ]] && prev=${COMP_WORDS[COMP_CWORD - 2]}
  case $prev in
  -o | --output | --password-file)
    _zelvo_encode_files "$cur"
    return
    ;;
  -S | --suffix | --password-fd)
    return
    ;;
  esac
  _zelvo_encode_mode
  # After --, every word is a file, one that starts with - too.
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      _zelvo_encode_files "$cur" "${decoding:+$suffix}"
      return
    fi
  done
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-d --decode -t --test -S --suffix -c --stdout -o
      --output -i --in-place -r --recursive -f --force -n --no-clobber -k --keep
      --password-file --password-fd -q --quiet -v --verbose -h --help -V --version' -- "$cur")
  else
    _zelvo_encode_files "$cur" "${decoding:+$suffix}"
  fi
}
complete -F _zelvo_encode zelvo-encode
