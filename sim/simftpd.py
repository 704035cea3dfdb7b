"""FTP server of loket-sim, run as its child process.

The first line on stdin is the configuration (JSON):
    {"host": "127.0.0.1", "port": 0,
     "users": [{"user": ..., "password": ..., "home": ..., "perm": "elr"}, ...]}
Once listening it prints "READY <port>" on stdout. Further stdin lines are commands:
    {"cmd": "cut", "name": "r1.txt", "bytes": 2000, "count": 1}
        the next `count` downloads of that file (0: all) break off after byte `bytes`
    {"cmd": "size", "name": "r1.txt", "delta": 16, "count": 1}
        the next `count` SIZE replies for that file (0: all) announce `delta` bytes more
    {"cmd": "clear"}
        drops every cut and every size fault
Each command is answered "DONE" once it applies. End of stdin (the simulator went away) ends
the server.
"""

import json
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

_cuts = {}
_sizes = {}
_lock = threading.Lock()


def _take(faults, name, key):
    with _lock:
        fault = faults.get(name)
        if fault is None:
            return None
        if fault["count"] > 0:
            fault["count"] -= 1
            if fault["count"] == 0:
                del faults[name]
        return fault[key]


def _take_cut(name):
    return _take(_cuts, name, "bytes")


class _CutProducer:
    """Hands out the bytes before the cut, then fails: the server answers 426."""

    def __init__(self, data):
        self._data = data

    def more(self):
        if self._data:
            data, self._data = self._data, b""
            return data
        raise IOError("transfer cut by the simulator")


class _Handler(FTPHandler):
    def ftp_SIZE(self, path):
        delta = _take(_sizes, os.path.basename(path), "delta")
        if delta is None or self._current_type == "a" or not os.path.isfile(path):
            return super().ftp_SIZE(path)
        self.respond("213 %d" % max(0, os.path.getsize(path) + delta))
        return None

    def ftp_RETR(self, file):
        cut = _take_cut(os.path.basename(file))
        if cut is None:
            return super().ftp_RETR(file)
        rest = self._restart_position
        self._restart_position = 0
        try:
            with open(file, "rb") as f:
                data = f.read()
        except OSError as err:
            self.respond("550 %s." % err.strerror)
            return None
        if rest > len(data):
            self.respond("554 REST position beyond the end of the file")
            return None
        self.push_dtp_data(_CutProducer(data[rest:max(rest, cut)]), isproducer=True, cmd="RETR")
        return file


def _commands():
    for line in sys.stdin:
        try:
            command = json.loads(line)
            with _lock:
                if command.get("cmd") == "cut":
                    _cuts[command["name"]] = {"bytes": int(command.get("bytes", 0)),
                                              "count": int(command.get("count", 0))}
                elif command.get("cmd") == "size":
                    _sizes[command["name"]] = {"delta": int(command.get("delta", 0)),
                                               "count": int(command.get("count", 0))}
                elif command.get("cmd") == "clear":
                    _cuts.clear()
                    _sizes.clear()
        except (ValueError, KeyError, TypeError, AttributeError):
            pass
        print("DONE", flush=True)
    os._exit(0)


def main():
    logging.getLogger("pyftpdlib").addHandler(logging.NullHandler())
    logging.getLogger("pyftpdlib").setLevel(logging.CRITICAL)
    config = json.loads(sys.stdin.readline())
    authorizer = DummyAuthorizer()
    for user in config["users"]:
        authorizer.add_user(user["user"], user["password"], user["home"],
                            perm=user.get("perm", "elr"))
    _Handler.authorizer = authorizer
    _Handler.banner = "loket-sim FTP ready."
    # A refused login is answered at once; the tests need no brute-force delay.
    _Handler.auth_failed_timeout = 0
    server = FTPServer((config["host"], int(config["port"])), _Handler)
    print("READY %d" % server.socket.getsockname()[1], flush=True)
    threading.Thread(target=_commands, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
