# Mulvo: keeps commands that hold a secret out of bash history.
case $- in *i*) ;; *) return 0 ;; esac
[ -n "${__mulvo_loaded-}" ] && return 0
__mulvo_loaded=1
__mulvo_check=@MULVO_CHECK@
__mulvo_last=''
# Bash has no builtin that puts the last history entry in a variable, and a
# command substitution forks at every prompt. So `history 1` goes through a
# scratch file of this shell's own in the user's private runtime folder (in
# memory, mode 0600), emptied as soon as it is read. Without that folder the
# prompt forks as before. Files of shells that are gone are removed here.
__mulvo_scratch=''
if [ -n "${XDG_RUNTIME_DIR-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -O "$XDG_RUNTIME_DIR" ]; then
  for __mulvo_file in "$XDG_RUNTIME_DIR"/.mulvo-bash.*; do
    [ -f "$__mulvo_file" ] && ! kill -0 "${__mulvo_file##*.}" 2>/dev/null && rm -f -- "$__mulvo_file"
  done
  __mulvo_file=$XDG_RUNTIME_DIR/.mulvo-bash.$$
  (umask 077 && : >|"$__mulvo_file") 2>/dev/null && __mulvo_scratch=$__mulvo_file
  unset __mulvo_file
fi
# The last history entry, "  42* text": number, a mark (* if edited), a
# space, then the command.
__mulvo_last_entry() {
  if [ -n "$__mulvo_scratch" ] && HISTTIMEFORMAT= builtin history 1 2>/dev/null >|"$__mulvo_scratch"; then
    IFS= builtin read -r -d '' __mulvo_line <"$__mulvo_scratch"
    : 2>/dev/null >|"$__mulvo_scratch"
    __mulvo_line=${__mulvo_line%$'\n'}
  else
    __mulvo_line=$(HISTTIMEFORMAT= builtin history 1 2>/dev/null)
  fi
}
# Exit status 0 when the checker finds a secret in the command. The command
# goes to the checker in its environment, which no other user can read, so the
# checker's is the only fork; one too long for the environment (counted in
# bytes), or one the environment has no room left for (the checker cannot
# start), goes through a pipe. Each call says where the line is, so that a
# MULVO_LINE this shell exports never answers for it. Never through the
# scratch file: it would wait there for as long as the checker runs. The
# checker ends itself within 3 s.
__mulvo_has_secret() {
  [ -x "$__mulvo_check" ] || return 1
  local __mulvo_size
  __mulvo_bytes "$1"
  if [ "$__mulvo_size" -le 30000 ]; then
    MULVO_INPUT=env MULVO_LINE=$1 "$__mulvo_check" </dev/null >/dev/null 2>&1
    __mulvo_size=$?
    case $__mulvo_size in 126 | 127) ;; *) return $__mulvo_size ;; esac
  fi
  builtin printf '%s' "$1" | MULVO_INPUT=stdin MULVO_LINE= "$__mulvo_check" >/dev/null 2>&1
}
__mulvo_bytes() {
  local LC_ALL=C
  __mulvo_size=${#1}
}
__mulvo_hist() {
  local __mulvo_status=$? __mulvo_line __mulvo_num __mulvo_cmd
  __mulvo_last_entry
  if [ -n "$__mulvo_line" ] && [ "$__mulvo_line" != "$__mulvo_last" ]; then
    __mulvo_last=$__mulvo_line
    __mulvo_line=${__mulvo_line#"${__mulvo_line%%[![:space:]]*}"}
    __mulvo_num=${__mulvo_line%%[!0-9]*}
    __mulvo_cmd=${__mulvo_line#"$__mulvo_num"}
    __mulvo_cmd=${__mulvo_cmd:2}
    if [ -n "$__mulvo_num" ] && [ ${#__mulvo_cmd} -ge @MULVO_MIN_LENGTH@ ] && __mulvo_has_secret "$__mulvo_cmd"; then
      builtin history -d "$__mulvo_num"
      __mulvo_last_entry
      __mulvo_last=$__mulvo_line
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
