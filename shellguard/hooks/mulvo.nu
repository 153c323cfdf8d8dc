# Mulvo: removes commands that hold a secret from Nushell history right after they run.
const mulvo_check = @MULVO_CHECK@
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
    if ($line | str length) >= @MULVO_MIN_LENGTH@ and ($mulvo_check | path exists) {
        # The line goes to the checker in its environment, which no other user
        # can read; one too long for the environment (counted in bytes), or one
        # the environment has no room left for (the checker cannot start),
        # goes through a pipe. Each call says where the line is, so that a
        # MULVO_LINE the shell exports never answers for it. The checker ends
        # itself within 3 s.
        let piped = {|| do { $line | with-env {MULVO_INPUT: "stdin", MULVO_LINE: ""} { ^$mulvo_check } } | complete }
        let r = if ($line | str length --utf-8-bytes) <= 30000 {
            try { do { with-env {MULVO_INPUT: "env", MULVO_LINE: $line} { ^$mulvo_check } } | complete } catch { do $piped }
        } else {
            do $piped
        }
        if $r.exit_code == 0 { $env.__mulvo_pending = ($env.__mulvo_pending | append $line) }
    }
    __mulvo_scrub
})
