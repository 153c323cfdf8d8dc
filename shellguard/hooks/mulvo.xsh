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
