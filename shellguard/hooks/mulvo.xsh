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
        # read; one too long for the environment (counted in bytes), or one the
        # environment has no room left for (the checker cannot start), goes
        # through a pipe. Each call says where the line is, so that a MULVO_LINE
        # this shell exports never answers for it.
        data = line.encode("utf-8", "surrogateescape")
        run = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=3)
        try:
            if len(data) <= 30000:
                try:
                    return subprocess.run([check], env={**os.environ, "MULVO_INPUT": "env", "MULVO_LINE": line},
                                          stdin=subprocess.DEVNULL, **run).returncode == 0
                except OSError:
                    pass
            return subprocess.run([check], env={**os.environ, "MULVO_INPUT": "stdin", "MULVO_LINE": ""}, input=data,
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
