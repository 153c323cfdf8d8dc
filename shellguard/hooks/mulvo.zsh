# Mulvo: keeps commands that hold a secret out of zsh history.
[[ -o interactive ]] || return 0
typeset -g __mulvo_check=@MULVO_CHECK@
__mulvo_zshaddhistory() {
  emulate -L zsh
  local line=${1%$'\n'}
  (( ${#line} >= @MULVO_MIN_LENGTH@ )) || return 0
  [[ -x $__mulvo_check ]] || return 0
  # The line goes to the checker in its environment, which no other user can
  # read, so the checker's is the only fork; one too long for the environment
  # (counted in bytes), or one the environment has no room left for (the
  # checker cannot start), goes through a pipe, and so does one holding a NUL,
  # which would end it in the environment. Each call says where the line is,
  # so that a MULVO_LINE this shell exports never answers for it. The checker
  # ends itself within 3 s.
  local -i bytes
  () {
    setopt local_options no_multibyte
    bytes=${#line}
  }
  if (( bytes <= 30000 )) && [[ $line != *$'\0'* ]]; then
    MULVO_INPUT=env MULVO_LINE=$line "$__mulvo_check" </dev/null >/dev/null 2>&1
    case $? in
      0) return 1 ;;
      126 | 127) ;;
      *) return 0 ;;
    esac
  fi
  print -rn -- "$line" | MULVO_INPUT=stdin MULVO_LINE= "$__mulvo_check" >/dev/null 2>&1 && return 1
  return 0
}
autoload -Uz add-zsh-hook
add-zsh-hook zshaddhistory __mulvo_zshaddhistory
