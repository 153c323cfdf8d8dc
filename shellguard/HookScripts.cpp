#include "shellguard/ShellHooks.h"

// The hook scripts, one per shell, and the block that loads one from a startup
// file. Each script hands the command line to the checker on standard input,
// from the shell's own builtin through a pipe: an argument would show in
// /proc/<pid>/cmdline to every local user, and here-documents go through /tmp.
namespace mulvo {

namespace {

// A script is its head, the quoted checker path, its middle, the shortest
// length checked, and its tail.
struct Script {
    std::string_view head;
    std::string_view middle;
    std::string_view tail;
};

// In Shell order.
constexpr Script scripts[] = {
    // zsh
    {R"~(# Mulvo: keeps commands that hold a secret out of zsh history.
[[ -o interactive ]] || return 0
typeset -g __mulvo_check=)~",
     R"~(
__mulvo_zshaddhistory() {
  emulate -L zsh
  local line=${1%$'\n'}
  (( ${#line} >= )~",
     R"~( )) || return 0
  [[ -x $__mulvo_check ]] || return 0
  print -rn -- "$line" | "$__mulvo_check" >/dev/null 2>&1 && return 1
  return 0
}
autoload -Uz add-zsh-hook
add-zsh-hook zshaddhistory __mulvo_zshaddhistory
)~"},
    // bash
    {R"~(# Mulvo: keeps commands that hold a secret out of bash history.
case $- in *i*) ;; *) return 0 ;; esac
[ -n "${__mulvo_loaded-}" ] && return 0
__mulvo_loaded=1
__mulvo_check=)~",
     R"~(
__mulvo_last=''
__mulvo_hist() {
  local __mulvo_status=$? __mulvo_line __mulvo_num __mulvo_cmd
  __mulvo_line=$(HISTTIMEFORMAT= builtin history 1 2>/dev/null)
  if [ -n "$__mulvo_line" ] && [ "$__mulvo_line" != "$__mulvo_last" ]; then
    __mulvo_last=$__mulvo_line
    # "  42* text": number, a mark (* if edited), a space, then the command.
    __mulvo_line=${__mulvo_line#"${__mulvo_line%%[![:space:]]*}"}
    __mulvo_num=${__mulvo_line%%[!0-9]*}
    __mulvo_cmd=${__mulvo_line#"$__mulvo_num"}
    __mulvo_cmd=${__mulvo_cmd:2}
    if [ -n "$__mulvo_num" ] && [ ${#__mulvo_cmd} -ge )~",
     R"~( ] && [ -x "$__mulvo_check" ] &&
       builtin printf '%s' "$__mulvo_cmd" | "$__mulvo_check" >/dev/null 2>&1; then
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
)~"},
    // fish
    {R"~(# Mulvo: keeps commands that hold a secret out of fish history.
status is-interactive; or exit 0
set -g __mulvo_check )~",
     R"~(
function __mulvo_has_secret
    test (string length -- "$argv[1]") -ge )~",
     R"~(; or return 1
    test -x "$__mulvo_check"; or return 1
    printf '%s' "$argv[1]" | "$__mulvo_check" >/dev/null 2>&1
end
set -l __mulvo_major (string split -f1 . -- $version)
if test "$__mulvo_major" -ge 4 2>/dev/null
    if functions -q fish_should_add_to_history; and not functions -q __mulvo_previous_should_add
        functions -c fish_should_add_to_history __mulvo_previous_should_add
    end
    function fish_should_add_to_history
        if functions -q __mulvo_previous_should_add
            __mulvo_previous_should_add $argv; or return 1
        else
            string match -qr '^\s' -- "$argv[1]"; and return 1
        end
        __mulvo_has_secret "$argv[1]"; and return 1
        return 0
    end
else
    function __mulvo_postexec --on-event fish_postexec
        __mulvo_has_secret "$argv[1]"; and history delete --exact --case-sensitive -- "$argv[1]" >/dev/null 2>&1
    end
end
)~"},
    // Nushell
    {R"~(# Mulvo: removes commands that hold a secret from Nushell history right after they run.
const mulvo_check = )~",
     R"~(
def --env __mulvo_scrub [] {
    let pending = ($env.__mulvo_pending? | default [])
    let path = $nu.history-path
    if ($pending | is-empty) or not ($path | path exists) { return }
    if ($path | str ends-with ".sqlite3") {
        for line in $pending {
            let quoted = ($line | str replace --all "'" "''")
            let sql = "PRAGMA secure_delete = ON;\nDELETE FROM history WHERE id = (SELECT MAX(id) FROM history WHERE command_line = '" + $quoted + "');\nPRAGMA wal_checkpoint(TRUNCATE);\n"
            do { $sql | ^/usr/bin/sqlite3 $path } | complete | ignore
        }
        $env.__mulvo_pending = []
    } else {
        mut lines = (open --raw $path | lines)
        mut left = []
        for line in $pending {
            let encoded = ($line | str replace --all "\n" '<\n>')
            let hits = ($lines | enumerate | where item == $encoded)
            if ($hits | is-empty) {
                $left = ($left | append $line)
            } else {
                $lines = ($lines | drop nth ($hits | last | get index))
            }
        }
        if ($left | length) < ($pending | length) {
            $lines | append "" | str join (char nl) | save --force --raw $path
        }
        $env.__mulvo_pending = $left
    }
}
$env.__mulvo_line = []
$env.__mulvo_pending = []
$env.config.hooks.pre_execution = ($env.config.hooks.pre_execution? | default [] | append {||
    __mulvo_scrub
    $env.__mulvo_line = [(commandline)]
})
$env.config.hooks.pre_prompt = ($env.config.hooks.pre_prompt? | default [] | append {||
    let line = ($env.__mulvo_line? | default [] | get 0? | default "")
    $env.__mulvo_line = []
    if ($line | str length) >= )~",
     R"~( and ($mulvo_check | path exists) {
        let r = (do { $line | ^$mulvo_check } | complete)
        if $r.exit_code == 0 { $env.__mulvo_pending = ($env.__mulvo_pending | append $line) }
    }
    __mulvo_scrub
})
)~"},
    // PowerShell
    {R"~(# Mulvo: keeps commands that hold a secret out of the PowerShell history file.
if (-not (Get-Command Set-PSReadLineOption -ErrorAction SilentlyContinue)) { return }
if ($global:__MulvoHooked) { return }
$global:__MulvoHooked = $true
$global:__MulvoCheck = )~",
     R"~(
$global:__MulvoPrevious = (Get-PSReadLineOption).AddToHistoryHandler
Set-PSReadLineOption -AddToHistoryHandler {
    param([string]$line)
    $answer = [Microsoft.PowerShell.AddToHistoryOption]::MemoryAndFile
    if ($global:__MulvoPrevious) {
        $prev = $global:__MulvoPrevious.Invoke($line)
        if ($prev -is [bool]) {
            if (-not $prev) { return [Microsoft.PowerShell.AddToHistoryOption]::SkipAdding }
        } elseif ($null -ne $prev) {
            $answer = [Microsoft.PowerShell.AddToHistoryOption]"$prev"
            if ($answer -ne [Microsoft.PowerShell.AddToHistoryOption]::MemoryAndFile) { return $answer }
        }
    }
    if ($line.Length -ge )~",
     R"~( -and (Test-Path -LiteralPath $global:__MulvoCheck)) {
        $saved = $global:LASTEXITCODE
        $line | & $global:__MulvoCheck *> $null
        $found = ($LASTEXITCODE -eq 0)
        $global:LASTEXITCODE = $saved
        if ($found) { return [Microsoft.PowerShell.AddToHistoryOption]::MemoryOnly }
    }
    return $answer
}
)~"},
    // xonsh
    {R"~(# Mulvo: keeps commands that hold a secret out of xonsh history.
def __mulvo_setup():
    import os
    import subprocess
    from xonsh.built_ins import XSH
    from xonsh.events import events
    check = )~",
     R"~(

    def has_secret(line):
        if len(line) < )~",
     R"~( or not os.access(check, os.X_OK):
            return False
        try:
            return subprocess.run([check], input=line.encode("utf-8", "surrogateescape"), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=3).returncode == 0
        except Exception:
            return False

    def wrap(**_):
        hist = XSH.history
        if hist is None or getattr(hist, "_mulvo_wrapped", False):
            return
        original = hist.is_ignored

        def is_ignored(cmd):
            try:
                if original(cmd):
                    return True
            except Exception:
                pass
            return has_secret((cmd.get("inp") or "").rstrip("\n"))

        hist.is_ignored = is_ignored
        hist._mulvo_wrapped = True

    events.on_pre_prompt(wrap)
    wrap()

__mulvo_setup()
del __mulvo_setup
)~"},
};

} // namespace

std::string ShellHooks::quoted(Shell shell, std::string_view text) {
    switch (shell) {
    case Shell::zsh:
    case Shell::bash: return sq(text);
    case Shell::fish: return fishQuote(text);
    case Shell::nushell: return nuQuote(text);
    case Shell::pwsh: return psQuote(text);
    case Shell::xonsh: return pyQuote(text);
    }
    return sq(text);
}

std::string ShellHooks::snippet(Shell shell) const {
    const Script& script = scripts[static_cast<std::size_t>(shell)];
    return std::string(script.head) + quoted(shell, checkPath_) + std::string(script.middle) +
           std::to_string(minCheckLength) + std::string(script.tail);
}

std::vector<std::string> ShellHooks::loadLines(Shell shell) const {
    const std::string hook = hookFile(shell).string();
    const std::string q = quoted(shell, hook);
    switch (shell) {
    case Shell::zsh: return {"[[ -f " + q + " ]] && source " + q};
    // An if, not a list of &&: the block may end a .profile that sh sources
    // under set -e, where a failed test as the last status stops the caller.
    case Shell::bash: return {"if [ -n \"$BASH_VERSION\" ] && [ -f " + q + " ]; then . " + q + "; fi"};
    case Shell::fish: return {"test -f " + q + "; and source " + q};
    case Shell::nushell:
        return {"const mulvo_hook = if (" + q + " | path exists) { " + q + " } else { null }", "source $mulvo_hook"};
    case Shell::pwsh: return {"if (Test-Path -LiteralPath " + q + ") { . " + q + " }"};
    // source @(...) hands the Python string over as it is; a quoted word
    // would still have its $NAME expanded.
    case Shell::xonsh:
        return {"import os.path as _mulvo_path", "if _mulvo_path.isfile(" + q + "):", "    source @(" + q + ")",
                "del _mulvo_path"};
    }
    return {};
}

std::string ShellHooks::rcBlock(Shell shell, const std::filesystem::path& /*rc*/, bool created, bool joined) const {
    std::string block = std::string(beginMarker) + "\n";
    block += "# Mulvo keeps commands with secrets out of history. Remove it from the Mulvo app.\n";
    if (created) block += std::string(createdFlag) + "\n";
    if (joined) block += std::string(joinedFlag) + "\n";
    for (const std::string& line : loadLines(shell)) block += line + "\n";
    return block + std::string(endMarker) + "\n";
}

} // namespace mulvo
