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
  # goes through a pipe. The checker ends itself within 3 s.
  if (( ${#line} <= 30000 )); then
    MULVO_LINE=$line "$__mulvo_check" </dev/null >/dev/null 2>&1 && return 1
  else
    print -rn -- "$line" | "$__mulvo_check" >/dev/null 2>&1 && return 1
  fi
  return 0
}
autoload -Uz add-zsh-hook
add-zsh-hook zshaddhistory __mulvo_zshaddhistory
