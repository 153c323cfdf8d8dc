# Mulvo: keeps commands that hold a secret out of bash history.
case $- in *i*) ;; *) return 0 ;; esac
[ -n "${__mulvo_loaded-}" ] && return 0
__mulvo_loaded=1
__mulvo_check=@MULVO_CHECK@
__mulvo_last=''
__mulvo_hist() {
  local __mulvo_status=$? __mulvo_line __mulvo_num __mulvo_cmd
  __mulvo_line=$(HISTTIMEFORMAT= builtin history 1 2>/dev/null)
  if [ -n "$__mulvo_line" ] && [ "$__mulvo_line" != "$__mulvo_last" ]; then
    __mulvo_last=$__mulvo_line
    # "  42* text": number, a mark (* if edited), a space, then the command.
    # A checker that doesn't answer within 3 s is stopped and the line kept.
    __mulvo_line=${__mulvo_line#"${__mulvo_line%%[![:space:]]*}"}
    __mulvo_num=${__mulvo_line%%[!0-9]*}
    __mulvo_cmd=${__mulvo_line#"$__mulvo_num"}
    __mulvo_cmd=${__mulvo_cmd:2}
    if [ -n "$__mulvo_num" ] && [ ${#__mulvo_cmd} -ge @MULVO_MIN_LENGTH@ ] && [ -x "$__mulvo_check" ] &&
       builtin printf '%s' "$__mulvo_cmd" | timeout -k 1 3 "$__mulvo_check" >/dev/null 2>&1; then
      builtin history -d "$__mulvo_num"
      __mulvo_last=$(HISTTIMEFORMAT= builtin history 1 2>/dev/null)
    fi
  fi
  return $__mulvo_status
}
case "${PROMPT_COMMAND[*]-}" in
  *__mulvo_hist*) ;;
  *)
    if [ "${BASH_VERSINFO[0]}" -gt 5 ] || { [ "${BASH_VERSINFO[0]}" -eq 5 ] && [ "${BASH_VERSINFO[1]}" -ge 1 ]; }; then
      case "$(declare -p PROMPT_COMMAND 2>/dev/null)" in
        "declare -a"*) PROMPT_COMMAND=(__mulvo_hist "${PROMPT_COMMAND[@]}") ;;
        *) PROMPT_COMMAND="__mulvo_hist${PROMPT_COMMAND:+; $PROMPT_COMMAND}" ;;
      esac
    else
      PROMPT_COMMAND="__mulvo_hist${PROMPT_COMMAND:+; $PROMPT_COMMAND}"
    fi
    ;;
esac
