#!/usr/bin/env python3
"""A stand-in for the link service, speaking its frames on descriptor 3.

    stand_in_service.py LOG [exit] [answer=false] [batch=JSON] [overlong]

Appends one line to LOG at start: its pid, the descriptors above 3 it
inherited, and where its standard input and output lead. Then, unless told to
exit at once, answers every request; after the first answer it sends the
batch, or a frame header longer than the link allows. Ends when its socket does.
"""
import json
import os
import socket
import struct
import sys


def frame(message):
    data = json.dumps(message).encode()
    return struct.pack(">I", len(data)) + data


def inherited():
    extra = []
    for fd in range(4, 1024):
        try:
            os.fstat(fd)
            extra.append(str(fd))
        except OSError:
            pass
    return ",".join(extra) or "-"


def main():
    log, options = sys.argv[1], sys.argv[2:]
    start = "%d %s %s %s\n" % (os.getpid(), inherited(), os.readlink("/proc/self/fd/0"),
                               os.readlink("/proc/self/fd/1"))
    with open(log, "a") as out:
        out.write(start)
    if "exit" in options:
        return 0
    answer = "answer=false" not in options
    link = socket.socket(fileno=3)
    pending = b""
    answered = False
    while True:
        chunk = link.recv(65536)
        if not chunk:
            return 0
        pending += chunk
        while len(pending) >= 4 and len(pending) >= 4 + struct.unpack(">I", pending[:4])[0]:
            size = struct.unpack(">I", pending[:4])[0]
            request = json.loads(pending[4:4 + size])
            pending = pending[4 + size:]
            link.sendall(frame({"id": request["id"], "reply": answer}))
            if answered:
                continue
            answered = True
            for option in options:
                if option.startswith("batch="):
                    link.sendall(frame({"pasteboard": json.loads(option[len("batch="):])}))
                if option == "overlong":
                    link.sendall(struct.pack(">I", 16 * 1024 * 1024 + 1))


if __name__ == "__main__":
    sys.exit(main())
