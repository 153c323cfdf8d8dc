# Mulvo: keeps commands that hold a secret out of bash history.
case $- in *i*) ;; *) return 0 ;; esac
[ -n "${__mulvo_loaded-}" ] && return 0
__mulvo_loaded=1
__mulvo_check=@MULVO_CHECK@
# The newest history entry as last checked ("  42  text"), its number, and
# the count of lines bash had read then.
__mulvo_last=''
__mulvo_top=0
__mulvo_read=0
# Bash has no builtin that puts a history entry in a variable, and a command
# substitution forks. So `history` goes through a scratch file of this shell's
# own, in a folder of its own (mode 0700, made by mktemp, so nothing planted
# under a name it could guess is ever opened) in the user's private runtime
# folder (in memory), emptied as soon as it is read. Without that folder the
# check forks as before. Folders of shells that are gone are removed here.
__mulvo_scratch=''
if [ -n "${XDG_RUNTIME_DIR-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -O "$XDG_RUNTIME_DIR" ]; then
  for __mulvo_file in "$XDG_RUNTIME_DIR"/.mulvo-bash.*; do
    __mulvo_pid=${__mulvo_file##*/.mulvo-bash.}
    __mulvo_pid=${__mulvo_pid%%.*}
    { [ -e "$__mulvo_file" ] || [ -L "$__mulvo_file" ]; } && ! kill -0 "$__mulvo_pid" 2>/dev/null && command rm -rf -- "$__mulvo_file"
  done
  __mulvo_scratch=$(umask 077 && __mulvo_file=$(command mktemp -d -- "$XDG_RUNTIME_DIR/.mulvo-bash.$$.XXXXXX") &&
    set -C && : >"$__mulvo_file/line" && builtin printf '%s' "$__mulvo_file/line") 2>/dev/null || __mulvo_scratch=''
  unset __mulvo_file __mulvo_pid
fi
# Writes what `history` prints for its arguments, without time stamps, into
# __mulvo_line.
__mulvo_history() {
  if [ -n "$__mulvo_scratch" ] && HISTTIMEFORMAT= builtin history "$@" 2>/dev/null >|"$__mulvo_scratch"; then
    __mulvo_take
  else
    __mulvo_line=$(HISTTIMEFORMAT= builtin history "$@" 2>/dev/null)
  fi
}
# Reads what a command wrote into the scratch file into __mulvo_line, and
# empties the file.
__mulvo_take() {
  IFS= builtin read -r -d '' __mulvo_line <"$__mulvo_scratch"
  : 2>/dev/null >|"$__mulvo_scratch"
  __mulvo_line=${__mulvo_line%$'\n'}
}
# Splits an entry in __mulvo_line, "  42* text", into its number and its
# command: leading blanks, the digits, a mark (* if edited) or a blank, a blank.
__mulvo_split() {
  __mulvo_cmd=${__mulvo_line#"${__mulvo_line%%[![:space:]]*}"}
  __mulvo_num=${__mulvo_cmd%%[!0-9]*}
  __mulvo_cmd=${__mulvo_cmd#"$__mulvo_num"}
  __mulvo_cmd=${__mulvo_cmd:2}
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
# Notes the newest entry as checked.
__mulvo_mark() {
  local __mulvo_line __mulvo_num __mulvo_cmd
  __mulvo_history 1
  __mulvo_last=$__mulvo_line
  __mulvo_split
  __mulvo_top=${__mulvo_num:-0}
}
# Checks the entries added to the history since the last check, together (up
# to 100): with `shopt -u cmdhist` every line of a command is an entry of its
# own, and all of them go when they hold a secret.
__mulvo_scan() {
  local __mulvo_line __mulvo_num __mulvo_cmd __mulvo_count=1 __mulvo_lines __mulvo_text
  __mulvo_history 1
  [ -n "$__mulvo_line" ] && [ "$__mulvo_line" != "$__mulvo_last" ] || return 0
  __mulvo_last=$__mulvo_line
  __mulvo_split
  [ -n "$__mulvo_num" ] || return 0
  [ "$__mulvo_num" -gt "$__mulvo_top" ] && __mulvo_count=$((__mulvo_num - __mulvo_top))
  [ "$__mulvo_count" -le 100 ] || __mulvo_count=100
  __mulvo_top=$__mulvo_num
  if [ "$__mulvo_count" -gt 1 ]; then
    __mulvo_history "$__mulvo_count"
    builtin mapfile -t __mulvo_lines <<<"$__mulvo_line"
    __mulvo_text=''
    for __mulvo_line in "${__mulvo_lines[@]}"; do
      __mulvo_split
      __mulvo_text+=${__mulvo_text:+$'\n'}$__mulvo_cmd
    done
    __mulvo_cmd=$__mulvo_text
  fi
  if [ ${#__mulvo_cmd} -ge @MULVO_MIN_LENGTH@ ] && __mulvo_has_secret "$__mulvo_cmd"; then
    __mulvo_top=$((__mulvo_top - __mulvo_count + 1))
    while [ "$((__mulvo_count--))" -gt 0 ]; do
      builtin history -d "$__mulvo_top"
    done
    __mulvo_mark
  fi
}
# Bash puts a line in its history as soon as it is read, and runs the DEBUG
# trap before each command. The first trap after a line is read checks the
# history, so a command holding a secret is out before it runs, and before
# anything can save it: a `history -a` at the prompt, or the save when the
# terminal closes. Commands of functions and sourced files are not lines read;
# before the first line, the history read from the file is only noted.
# $1 is handed back, so that a trap set before this one sees $? as it was;
# the last argument is $_, which bash sets again from it when this returns.
# Once a line is checked, the check leaves the trap until the next prompt
# (the user's own trap stays, or none): a loop at the prompt would run it for
# each turn. Only a line being run does that, not a command of
# PROMPT_COMMAND: HISTCMD counts the line being run as the newest entry, like
# the prompt's \! does, only then (both are 1 also at a prompt with no
# history, which the newest entry tells apart).
__mulvo_debug() {
  if [ "${BASH_LINENO[0]}" -ne "$__mulvo_read" ] && [ ${#FUNCNAME[@]} -eq 1 ] && [ "$BASH_SUBSHELL" -eq 0 ]; then
    __mulvo_read=${BASH_LINENO[0]}
    __mulvo_scan
    if [ -n "$__mulvo_bang" ] && ((HISTCMD == ${__mulvo_bang@P})) && { [ "$HISTCMD" -gt 1 ] || [ -n "$__mulvo_last" ]; }; then
      __mulvo_disarm
    fi
  elif [ -z "$__mulvo_last" ] && [ "${BASH_LINENO[0]}" -eq 0 ] && [ ${#FUNCNAME[@]} -eq 1 ]; then
    __mulvo_mark
  fi
  return "$1"
}
__mulvo_bang=''
if [ "${BASH_VERSINFO[0]}" -gt 4 ] || { [ "${BASH_VERSINFO[0]}" -eq 4 ] && [ "${BASH_VERSINFO[1]}" -ge 4 ]; }; then
  __mulvo_bang='\!'
fi
# The trap as the check sets it, alone or before the user's own trap.
__mulvo_alone='(( LINENO == __mulvo_read )) || __mulvo_debug 0 "$_"'
__mulvo_before='__mulvo_debug "$?" "$_"; '
# Writes what `trap -p DEBUG` prints into __mulvo_line. A function sees the
# DEBUG trap, and sets it for its caller, only when it and its callers have
# the trace attribute; one without it may still set a trap where none is.
__mulvo_traps() {
  if [ -n "$__mulvo_scratch" ] && builtin trap -p DEBUG 2>/dev/null >|"$__mulvo_scratch"; then
    __mulvo_take
  else
    __mulvo_line=$(builtin trap -p DEBUG)
  fi
}
# The command of the trap printed in __mulvo_line, in __mulvo_cmd; fails
# when there is no trap.
__mulvo_command() {
  [ -n "$__mulvo_line" ] || return 1
  __mulvo_cmd=${__mulvo_line#trap -- }
  builtin eval "__mulvo_cmd=${__mulvo_cmd% DEBUG}"
}
# Puts the check first in the trap printed in __mulvo_line, unless it is.
__mulvo_arm() {
  local __mulvo_cmd
  if ! __mulvo_command; then
    builtin trap -- "$__mulvo_alone" DEBUG
  elif [ "$__mulvo_cmd" != "$__mulvo_alone" ] && [ "${__mulvo_cmd#"$__mulvo_before"}" = "$__mulvo_cmd" ]; then
    builtin trap -- "$__mulvo_before$__mulvo_cmd" DEBUG
  fi
}
# Takes the check out of the trap, leaving the user's trap exactly as it was
# set, or none. Only when the prompt puts it back: with PROMPT_COMMAND no
# longer running __mulvo_hist, the check stays.
__mulvo_disarm() {
  local __mulvo_line __mulvo_cmd
  case "${PROMPT_COMMAND[*]-}" in *__mulvo_hist*) ;; *) return 0 ;; esac
  __mulvo_traps
  __mulvo_command || return 0
  if [ "$__mulvo_cmd" = "$__mulvo_alone" ]; then
    builtin trap - DEBUG
  elif [ "${__mulvo_cmd#"$__mulvo_before"}" != "$__mulvo_cmd" ]; then
    builtin trap -- "${__mulvo_cmd#"$__mulvo_before"}" DEBUG
  fi
}
__mulvo_trap() {
  local __mulvo_line
  __mulvo_traps
  __mulvo_arm
}
builtin declare -ft __mulvo_debug __mulvo_traps __mulvo_disarm __mulvo_trap
__mulvo_trap
# Before each prompt: lines that the trap did not see (one that ran no
# command, or a trap that a start-up file or the user replaced) are checked
# here, and the check is put first in the trap again, before whatever trap
# the user has now. The trap is read in one command, which also keeps $?,
# and set last, since any trap of the user's runs before each command of
# these functions.
# A function without the trace attribute that calls this hides the trap:
# then it is left alone.
__mulvo_hist() {
  builtin trap -p DEBUG 2>/dev/null >|"$__mulvo_scratch${__mulvo_none[__mulvo_status = $?]-}" ||
    __mulvo_trapped=$(builtin trap -p DEBUG)
  __mulvo_prompt
}
builtin declare -ft __mulvo_hist
__mulvo_prompt() {
  local __mulvo_code=$? __mulvo_line=''
  if [ -n "${__mulvo_status-}" ]; then
    __mulvo_code=$__mulvo_status
    if [ -n "${__mulvo_trapped+set}" ]; then
      __mulvo_line=$__mulvo_trapped
    else
      __mulvo_take
    fi
  fi
  if [ -z "${__mulvo_prompted-}" ]; then
    __mulvo_prompted=1
    [ -n "$__mulvo_last" ] || __mulvo_mark
  else
    __mulvo_scan
  fi
  if [ -n "${__mulvo_status-}" ] && [ ${#FUNCNAME[@]} -eq 2 ]; then
    unset __mulvo_status __mulvo_trapped
    __mulvo_arm
  else
    unset __mulvo_status __mulvo_trapped
  fi
  return "$__mulvo_code"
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
