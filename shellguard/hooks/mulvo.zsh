# Mulvo: keeps commands that hold a secret out of zsh history.
[[ -o interactive ]] || return 0
typeset -g __mulvo_check=@MULVO_CHECK@
__mulvo_zshaddhistory() {
  emulate -L zsh
  local line=${1%$'\n'}
  (( ${#line} >= @MULVO_MIN_LENGTH@ )) || return 0
  [[ -x $__mulvo_check ]] || return 0
  # A checker that doesn't answer within 3 s is stopped and the line kept.
  print -rn -- "$line" | timeout -k 1 3 "$__mulvo_check" >/dev/null 2>&1 && return 1
  return 0
}
autoload -Uz add-zsh-hook
add-zsh-hook zshaddhistory __mulvo_zshaddhistory
