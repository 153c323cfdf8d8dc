# Mulvo: keeps commands that hold a secret out of zsh history.
[[ -o interactive ]] || return 0
typeset -g __mulvo_check='/opt/mulvo/bin/mulvo-check'
__mulvo_zshaddhistory() {
  emulate -L zsh
  local line=${1%$'\n'}
  (( ${#line} >= 12 )) || return 0
  [[ -x $__mulvo_check ]] || return 0
  print -rn -- "$line" | "$__mulvo_check" >/dev/null 2>&1 && return 1
  return 0
}
autoload -Uz add-zsh-hook
add-zsh-hook zshaddhistory __mulvo_zshaddhistory
