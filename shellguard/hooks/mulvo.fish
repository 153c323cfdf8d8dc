# Mulvo: keeps commands that hold a secret out of fish history.
status is-interactive; or exit 0
set -g __mulvo_check @MULVO_CHECK@
function __mulvo_has_secret
    test (string length -- "$argv[1]") -ge @MULVO_MIN_LENGTH@; or return 1
    test -x "$__mulvo_check"; or return 1
    # The line goes to the checker in its environment, which no other user can
    # read; one too long for the environment goes through a pipe. The checker
    # ends itself within 3 s.
    if test (string length -- "$argv[1]") -le 30000
        set -lx MULVO_LINE $argv[1]
        "$__mulvo_check" </dev/null >/dev/null 2>&1
    else
        printf '%s' "$argv[1]" | "$__mulvo_check" >/dev/null 2>&1
    end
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
