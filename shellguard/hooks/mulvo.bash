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
    IFS= builtin read -r -d '' __mulvo_line <"$__mulvo_scratch"
    : 2>/dev/null >|"$__mulvo_scratch"
    __mulvo_line=${__mulvo_line%$'\n'}
  else
    __mulvo_line=$(HISTTIMEFORMAT= builtin history "$@" 2>/dev/null)
  fi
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
# Alone, the trap calls this only when a line was read: the trap runs before
# every command, and a loop at the prompt runs it for each turn.
__mulvo_debug() {
  if [ "${BASH_LINENO[0]}" -ne "$__mulvo_read" ] && [ ${#FUNCNAME[@]} -eq 1 ] && [ "$BASH_SUBSHELL" -eq 0 ]; then
    __mulvo_read=${BASH_LINENO[0]}
    __mulvo_scan
  elif [ -z "$__mulvo_last" ] && [ "${BASH_LINENO[0]}" -eq 0 ] && [ ${#FUNCNAME[@]} -eq 1 ]; then
    __mulvo_mark
  fi
  return "$1"
}
# Puts the check first in the DEBUG trap, before any trap already there. A
# function sees the DEBUG trap only when it and its callers have the trace
# attribute.
__mulvo_trap() {
  local __mulvo_old
  __mulvo_old=$(builtin trap -p DEBUG)
  case $__mulvo_old in
    *__mulvo_debug*) ;;
    '') builtin trap '(( LINENO == __mulvo_read )) || __mulvo_debug 0 "$_"' DEBUG ;;
    *)
      __mulvo_old=${__mulvo_old#trap -- }
      builtin eval "__mulvo_old=${__mulvo_old% DEBUG}"
      builtin trap "__mulvo_debug \"\$?\" \"\$_\"; $__mulvo_old" DEBUG
      ;;
  esac
}
builtin declare -ft __mulvo_trap
__mulvo_trap
# Before each prompt: lines that the trap did not see (one that ran no
# command, or a trap that start-up files replaced after this script) are
# checked here. At the first prompt, once every start-up file has run, the
# trap is put back first if one of them set another.
__mulvo_hist() {
  local __mulvo_status=$?
  if [ -z "${__mulvo_prompted-}" ]; then
    __mulvo_prompted=1
    __mulvo_trap
    builtin declare -f +t __mulvo_hist
  fi
  if [ "${BASH_LINENO[0]}" -ne "$__mulvo_read" ]; then
    __mulvo_read=${BASH_LINENO[0]}
    __mulvo_scan
  elif [ -z "$__mulvo_last" ]; then
    __mulvo_mark
  fi
  return $__mulvo_status
}
builtin declare -ft __mulvo_hist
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
