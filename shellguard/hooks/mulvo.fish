# Mulvo: keeps commands that hold a secret out of fish history.
status is-interactive; or exit 0
set -g __mulvo_check @MULVO_CHECK@
function __mulvo_has_secret
    test (string length -- "$argv[1]") -ge @MULVO_MIN_LENGTH@; or return 1
    test -x "$__mulvo_check"; or return 1
    # The line goes to the checker through a pipe, which no other user can
    # read: fish writes it from a builtin, with no fork of its own. It says
    # where the line is, so that a MULVO_LINE this shell exports never answers
    # for it. The checker ends itself within 3 s.
    printf '%s' "$argv[1]" | MULVO_INPUT=stdin MULVO_LINE= "$__mulvo_check" >/dev/null 2>&1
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
