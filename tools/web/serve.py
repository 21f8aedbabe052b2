#!/usr/bin/python3
"""Serves a folder on 127.0.0.1 until Ctrl+C, printing its address.

usage: serve.py FOLDER [PORT]   (PORT 0, the default, takes a free one)"""

import http.server
import functools
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import QuietHandler  # noqa: E402


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    handler = functools.partial(QuietHandler, directory=folder)
    # Ctrl+C ends it however it was started: a program started in the
    # background of a script, or below one, inherits SIGINT ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as httpd:
        print("Kelumo for the browser: http://127.0.0.1:%d/ (Ctrl+C ends it)" % httpd.server_address[1], flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
