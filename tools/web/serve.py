#!/usr/bin/python3
"""Serves a folder on 127.0.0.1 until Ctrl+C, printing its address; also the
quiet server of the black box and the figures (Server).

usage: serve.py FOLDER [PORT]   (PORT 0, the default, takes a free one)"""

import functools
import http.server
import signal
import sys
import threading


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".svg": "image/svg+xml"}

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every load is a cold one.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Server:
    """Serves a folder on 127.0.0.1 at a free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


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
