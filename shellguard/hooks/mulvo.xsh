# Mulvo: keeps commands that hold a secret out of xonsh history.
def __mulvo_setup():
    import os
    import subprocess
    from xonsh.built_ins import XSH
    from xonsh.events import events
    check = @MULVO_CHECK@

    def has_secret(line):
        if len(line) < @MULVO_MIN_LENGTH@ or not os.access(check, os.X_OK):
            return False
        # The line goes to the checker in its environment, which no other user can
        # read; one too long for the environment goes through a pipe.
        try:
            if len(line) <= 30000:
                run = dict(env={**os.environ, "MULVO_LINE": line}, stdin=subprocess.DEVNULL)
            else:
                run = dict(input=line.encode("utf-8", "surrogateescape"))
            return subprocess.run([check], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=3,
                                  **run).returncode == 0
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
