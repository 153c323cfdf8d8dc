# Mulvo: keeps commands that hold a secret out of bash history.
case $- in *i*) ;; *) return 0 ;; esac
# Bash adds each line to its history as soon as it reads it, and saves the
# history whenever asked: `history -a` at a prompt or in PS0, a hang-up, exit.
# The DEBUG trap, which bash runs before every command, checks each entry
# added since the last check, so a line holding a secret is out of the
# history before its first command runs, however the line came (typed,
# pasted, a bound key, an editor, fc). While nothing is new the trap only
# compares the newest entry's number with the one checked; a trap costs a
# loop ten times its own time, so after 16 quiet commands in a line the check
# leaves the trap until the next prompt.
# Needs bash 4.4 (${var@P}).
__mulvo_check=@MULVO_CHECK@
# The state lives on when the start-up file is read again (`source ~/.bashrc`):
# the newest entry checked (its number, 0 when the history was empty, -1
# before the first prompt) and its line as `history 1` prints it ('' when not
# known), the count of quiet commands since, and whether the newest entry may
# be rewritten under the same number.
if [ -z "${__mulvo_top+set}" ]; then
  __mulvo_top=-1
  __mulvo_last=''
  __mulvo_quiet=0
  __mulvo_doubt=''
  # Bash has no builtin that puts a history entry in a variable, and a
  # command substitution forks. So `history` writes into a scratch file,
  # made private by mktemp in the user's private runtime folder (in memory)
  # and unlinked at once: only this shell's descriptor reaches it (children
  # inherit it), and it is emptied once it held a secret. Opening /dev/fd/N
  # opens the file afresh, at its start. Without the folder the check forks.
  __mulvo_fd=''
  if [ -n "${XDG_RUNTIME_DIR-}" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -O "$XDG_RUNTIME_DIR" ] && [ -d /dev/fd ]; then
    __mulvo_fd=$(umask 077 && command mktemp -- "$XDG_RUNTIME_DIR/.mulvo-bash.XXXXXXXXXX" 2>/dev/null) &&
      { exec {__mulvo_file}<>"$__mulvo_fd"; } 2>/dev/null || __mulvo_file=''
    [ -z "$__mulvo_fd" ] || command rm -f -- "$__mulvo_fd"
    __mulvo_fd=${__mulvo_file-}
    unset __mulvo_file
  fi
fi
# Writes what `history` prints for its arguments, without time stamps, into
# __mulvo_line.
__mulvo_history() {
  if [ -n "$__mulvo_fd" ] && HISTTIMEFORMAT= builtin history "$@" >|"/dev/fd/$__mulvo_fd"; then
    IFS= builtin read -r -d '' __mulvo_line <"/dev/fd/$__mulvo_fd"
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
# MULVO_LINE this shell exports never answers for it. The checker ends itself
# within 3 s.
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
# The prompt's \! gives the newest entry's number in every context (HISTCMD
# gives it only while a line runs, one more at the prompt and in a bound
# key's command); 1 also when the history is empty.
__mulvo_bang='\!'
# Checks the entries added since the last check, $1 the newest one's number;
# with $2 set, only notes the newest entry. New entries are checked together
# (up to 100: with `shopt -u cmdhist` each line of a command is an entry of
# its own) and all go when they hold a secret. Otherwise the newest entry is
# checked when it is not the one checked last (fc and `history -d` put one in
# the place of another). A line that may rewrite the history (fc, history, or
# an editor's empty entry) leaves the check in doubt: it compares the newest
# entry on each command until another line comes.
__mulvo_scan() {
  local __mulvo_line __mulvo_num __mulvo_cmd __mulvo_count=1
  if [ "$__mulvo_top" -ge 0 ] && [ "$1" -gt "$__mulvo_top" ]; then
    __mulvo_count=$(($1 - __mulvo_top))
    [ "$__mulvo_count" -le 100 ] || __mulvo_count=100
  fi
  __mulvo_history "$__mulvo_count"
  if [ -z "$__mulvo_line" ]; then
    __mulvo_top=0 __mulvo_last='' __mulvo_doubt=''
    return 0
  fi
  __mulvo_top=$1
  if [ "$__mulvo_count" -eq 1 ]; then
    [ "$__mulvo_line" != "$__mulvo_last" ] || return 0
    __mulvo_last=$__mulvo_line
    __mulvo_split
  else
    # Entries with their numbers, which the checker reads as words apart.
    __mulvo_last=''
    __mulvo_cmd=$__mulvo_line
  fi
  [ -z "${2-}" ] || return 0
  case $__mulvo_cmd in *fc* | *history* | '') __mulvo_doubt=1 ;; *) __mulvo_doubt='' ;; esac
  if [ ${#__mulvo_cmd} -ge @MULVO_MIN_LENGTH@ ] && __mulvo_has_secret "$__mulvo_cmd"; then
    __mulvo_top=$(($1 - __mulvo_count + 1))
    while [ "$((__mulvo_count--))" -gt 0 ]; do
      builtin history -d "$__mulvo_top"
    done
    __mulvo_top=$((__mulvo_top - 1)) __mulvo_last=''
    [ -z "$__mulvo_fd" ] || : >|"/dev/fd/$__mulvo_fd"
  fi
}
# The DEBUG trap calls this when the newest entry is not the one checked, or
# after 16 quiet commands. $1 is handed back, so that a trap set after this
# one sees $? as it was; the last argument is $_, which bash sets again from
# it when this returns. Bash runs the trap for the commands of a start-up
# file too, before it reads the history file: those are left alone. The first
# time at a prompt only notes the history read from the file. A line is
# running when HISTCMD names the newest entry. With history off (`set +o
# history`) no line is added, and bash saves nothing when it ends: the next
# prompt takes the check out of the trap.
__mulvo_debug() {
  __mulvo_alive=1
  case $SHELLOPTS in *history*) ;; *) return "$1" ;; esac
  local __mulvo_at=${__mulvo_bang@P} __mulvo_left=''
  ((__mulvo_at != __mulvo_top || ++__mulvo_quiet >= 16)) || [ -n "$__mulvo_doubt" ] || return "$1"
  if [ "$__mulvo_top" -lt 0 ]; then
    [ ${#BASH_SOURCE[@]} -le 1 ] || return "$1"
    if ((HISTCMD == __mulvo_at)); then __mulvo_scan "$__mulvo_at"; else __mulvo_scan "$__mulvo_at" note; fi
  elif ((__mulvo_at != __mulvo_top)) || [ -n "$__mulvo_doubt" ]; then
    __mulvo_scan "$__mulvo_at"
    __mulvo_hook
  elif ((HISTCMD == __mulvo_at)); then
    __mulvo_disarm
    __mulvo_left=1
  fi
  __mulvo_quiet=0
  [ -z "$__mulvo_doubt" ] || __mulvo_quiet=16
  # Past the check of a running line, with the check in the trap, a hang-up
  # needs no check of its own.
  if ((HISTCMD == __mulvo_top)) && [ -z "$__mulvo_doubt$__mulvo_left" ]; then
    [ -z "${__mulvo_hup-}" ] || builtin trap - HUP
    __mulvo_hup=''
  else
    __mulvo_sentry
  fi
  return "$1"
}
# Sets the HUP trap, unless set or the user's own: a HUP trap found where the
# check had taken its own out was set by the user since, and stays theirs.
__mulvo_sentry() {
  [ -z "${__mulvo_hup-}" ] || return 0
  if [ -n "$__mulvo_hupping" ] && ! __mulvo_hup_set; then
    builtin trap __mulvo_hangup HUP
  else
    __mulvo_hupping=''
  fi
  __mulvo_hup=$__mulvo_hupping
}
# Whether any HUP trap is set: `trap -p` prints nothing when none is. Not
# traced, so the DEBUG trap does not run for each of its commands.
__mulvo_hup_set() {
  if [ -n "$__mulvo_fd" ] && builtin trap -p HUP 2>/dev/null >|"/dev/fd/$__mulvo_fd"; then
    [ -s "/dev/fd/$__mulvo_fd" ]
  else
    [ -n "$(builtin trap -p HUP)" ]
  fi
}
# Bash saves the history when its terminal closes (SIGHUP), even while a
# command runs, before any EXIT trap. A line that is one subshell group,
# `( ... )` or `time ( ... )`, runs no DEBUG trap in this shell, and the rest
# of a line may run without the check; so from each prompt until the trap
# has checked the next line, and after the check leaves the trap, a HUP trap
# checks first and then hangs up as bash would (a trapped signal waits until
# the running command ends). A HUP trap of the user's own is left alone.
# (SIGTERM is ignored by an interactive bash.)
__mulvo_hangup() {
  __mulvo_scan "${__mulvo_bang@P}"
  builtin trap - HUP
  builtin kill -HUP "$$"
}
# The trap as the check sets it, alone or before the user's own trap.
__mulvo_alone='((${__mulvo_bang@P} == __mulvo_top && ++__mulvo_quiet < 16)) || __mulvo_debug 0 "$_"'
__mulvo_before='__mulvo_debug "$?" "$_"; '
# Writes the command of the trap on signal $1 into __mulvo_cmd; fails when
# there is none. `trap -p` prints it quoted for eval: "trap -- '...' DEBUG".
# A function sees the DEBUG trap, and sets it for its caller, only when it
# and its callers have the trace attribute.
__mulvo_trapped() {
  local __mulvo_line
  if [ -n "$__mulvo_fd" ] && builtin trap -p "$1" 2>/dev/null >|"/dev/fd/$__mulvo_fd"; then
    IFS= builtin read -r -d '' __mulvo_line <"/dev/fd/$__mulvo_fd"
    : >|"/dev/fd/$__mulvo_fd"
  else
    __mulvo_line=$(builtin trap -p "$1")
  fi
  [ -n "$__mulvo_line" ] || return 1
  __mulvo_cmd=${__mulvo_line#trap -- }
  builtin eval "__mulvo_cmd=${__mulvo_cmd% *}"
}
# Puts the check first in the DEBUG trap, unless it is there. The trap runs
# in here, kept quiet (nothing new, no doubt, not counting) so that it leaves
# the scratch file alone.
__mulvo_arm() {
  local __mulvo_cmd __mulvo_top=${__mulvo_bang@P} __mulvo_doubt='' __mulvo_quiet=-1000
  if ! __mulvo_trapped DEBUG; then
    builtin trap -- "$__mulvo_alone" DEBUG
  elif [ "$__mulvo_cmd" != "$__mulvo_alone" ] && [ "${__mulvo_cmd#"$__mulvo_before"}" = "$__mulvo_cmd" ]; then
    builtin trap -- "$__mulvo_before$__mulvo_cmd" DEBUG
  fi
}
# Takes the check out of the DEBUG trap, leaving the user's trap exactly as it
# was set, or none, and sets the HUP trap.
__mulvo_disarm() {
  local __mulvo_cmd __mulvo_quiet=-1000
  __mulvo_trapped DEBUG || return 0
  if [ "$__mulvo_cmd" = "$__mulvo_alone" ]; then
    builtin trap - DEBUG
  elif [ "${__mulvo_cmd#"$__mulvo_before"}" != "$__mulvo_cmd" ]; then
    builtin trap -- "${__mulvo_cmd#"$__mulvo_before"}" DEBUG
  fi
}
# First at each prompt: the trap, if it is still there, runs for this
# function's commands and counts them as quiet, or checks and marks itself
# alive (in doubt it always checks); if the check left it, or the user's trap
# replaced it, the check is put first again, and its trap at the next command
# catches up. Until the trap checks the next line, the HUP trap stands in.
# With history off the check leaves the trap, and the HUP trap goes. A PS0
# that runs commands is wrapped. Called from a function of the user's, which
# hides the trap unless traced, it does nothing.
__mulvo_hist() {
  local __mulvo_code=$?
  __mulvo_alive='' __mulvo_quiet=${__mulvo_doubt:+16}
  case ${#FUNCNAME[@]}:$SHELLOPTS in
    1:*history*)
      if [ -z "$__mulvo_alive" ]; then
        [ -z "$__mulvo_doubt" ] && ((__mulvo_quiet > 0)) || __mulvo_arm
        __mulvo_sentry
      fi
      ;;
    1:*)
      # In doubt with no trap this disarms nothing.
      [ -z "$__mulvo_alive" ] && ((__mulvo_quiet <= 0)) || __mulvo_disarm
      [ -z "${__mulvo_hup-}" ] || builtin trap - HUP
      __mulvo_hup=''
      ;;
  esac
  __mulvo_ps0
  return "$__mulvo_code"
}
builtin declare -ft __mulvo_debug __mulvo_trapped __mulvo_arm __mulvo_disarm __mulvo_hist
# PS0 is expanded after a line is read and before its first command, so a
# command substitution in it (`$(history -a)`) could save the line before the
# trap checks it. Such a PS0 is expanded in a subshell that checks first.
__mulvo_ps0() {
  case ${PS0-} in
    '$(__mulvo_ps0_run)') ;;
    *'$('* | *'`'*)
      __mulvo_ps0_user=$PS0
      PS0='$(__mulvo_ps0_run)'
      ;;
  esac
}
__mulvo_ps0_run() {
  local __mulvo_at=${__mulvo_bang@P}
  [ "$__mulvo_at" -eq "$__mulvo_top" ] || __mulvo_scan "$__mulvo_at"
  builtin printf '%s' "${__mulvo_ps0_user@P}"
}
# Puts __mulvo_hist first in PROMPT_COMMAND (a list, or since bash 5.1 an
# array), unless it is: the user may set PROMPT_COMMAND again at any time, or
# put a `history -a` before it, and the trap puts it back after the next line.
__mulvo_hook() {
  case "${PROMPT_COMMAND[*]-}" in __mulvo_hist*) return 0 ;; esac
  case ${PROMPT_COMMAND@a} in
    *a*) PROMPT_COMMAND=(__mulvo_hist "${PROMPT_COMMAND[@]}") ;;
    *) PROMPT_COMMAND="__mulvo_hist${PROMPT_COMMAND:+; $PROMPT_COMMAND}" ;;
  esac
}
# Every time this file is read: a HUP trap of the user's is noted, the check
# armed, the prompt hooked; the trap kept quiet meanwhile, as in __mulvo_arm.
__mulvo_quiet=-1000
if [ -z "${__mulvo_hup-}" ]; then
  __mulvo_hupping=1
  ! __mulvo_hup_set || __mulvo_hupping=''
fi
unset __mulvo_cmd
__mulvo_arm
__mulvo_hook
__mulvo_quiet=0
