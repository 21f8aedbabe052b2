#!/usr/bin/python3
"""Serves the site until Ctrl+C, printing its address; also the quiet server
of the black box, the figures and the classroom test (Server).

usage: serve.py FOLDER [PORT] [--lan]
  PORT 0, the default, takes a free one. Without --lan only this machine
  reaches it (127.0.0.1); with --lan every machine of its networks does, and
  it prints the addresses to give the pupils.

What it sends:
- a file whose name carries its hash (kelumo.0123456789ab.wasm) may be kept
  for a year without asking again; any other (index.html, "/") is asked
  again on each load, answered 304 when unchanged (ETag, Last-Modified);
- F.br or F.gz beside F, when the browser takes that encoding, in place of
  F, with F's type; asked for by name, F.br and F.gz are not found (404);
- nothing outside the folder, no listings."""

import email.utils
import http.server
import os
import re
import signal
import socket
import subprocess
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".css": "text/css",
    ".txt": "text/plain; charset=utf-8",
}
HASHED = re.compile(r"\.[0-9a-f]{12}\.")
IMMUTABLE = "public, max-age=31536000, immutable"
# Encodings of the files beside a file, the smaller first.
VARIANTS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The q-value of each coding of an Accept-Encoding header ("*" too)."""
    weights = {}
    for item in (header or "").split(","):
        coding, _, params = item.strip().partition(";")
        coding = coding.strip().lower()
        if not coding:
            continue
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    q = min(max(float(value.strip()), 0.0), 1.0)
                except ValueError:
                    q = 0.0
        if coding == "x-gzip":
            coding = "gzip"
        weights[coding] = q
    return weights


def encoding_for(header, available):
    """Of the encodings available ("br", "gzip"), the one to send, or None
    for the file itself: the one the browser weighs most, the smaller on a
    tie."""
    weights = accepted(header)
    best, best_q = None, 0.0
    for coding in available:
        q = weights.get(coding, weights.get("*", 0.0))
        if q > best_q:
            best, best_q = coding, q
    return best


class RequestLog:
    """What was asked and answered, one dict a request; safe across threads."""

    def __init__(self):
        self._lock = threading.Lock()
        self._items = []

    def append(self, item):
        with self._lock:
            self._items.append(item)

    def clear(self):
        with self._lock:
            self._items.clear()

    def snapshot(self):
        with self._lock:
            return list(self._items)

    def __iter__(self):
        return iter(self.snapshot())

    def __len__(self):
        with self._lock:
            return len(self._items)

    def __getitem__(self, index):
        with self._lock:
            return self._items[index]


class SiteHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "Kelumo"
    sys_version = ""
    # An idle kept-alive connection is closed after this long.
    timeout = 30
    # The headers and a small body go out at once: held back for the
    # headers' acknowledgement (Nagle's algorithm), a page waited up to
    # 40 ms for the browser's delayed one.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def note(self, status, encoding=None, sent=0):
        self.server.requests.append({"method": self.command, "path": self.path, "status": status,
                                     "encoding": encoding, "bytes": sent})

    def refuse(self, status):
        body = b"" if self.command == "HEAD" else ("%d\n" % status).encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        self.wfile.write(body)
        self.note(status, sent=len(body))

    def file_of(self):
        """The path of the file a request names, or None."""
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if not path.startswith("/"):
            return None
        name = urllib.parse.unquote(path, errors="strict")
        if "\0" in name or "\\" in name:
            return None
        parts = name.split("/")[1:]
        if any(part in (".", "..") for part in parts):
            return None
        if parts[-1] == "":
            parts[-1] = "index.html"
        root = self.server.root
        full = os.path.realpath(os.path.join(root, *parts))
        if os.path.commonpath((root, full)) != root or not os.path.isfile(full):
            return None
        # The compressed files are sent only in place of their own.
        for _, suffix in VARIANTS:
            if full.endswith(suffix) and os.path.isfile(full[:-len(suffix)]):
                return None
        return full

    def answer(self, body):
        try:
            full = self.file_of()
        except UnicodeDecodeError:
            full = None
        if full is None:
            self.refuse(404)
            return
        name = os.path.basename(full)
        available = [coding for coding, suffix in VARIANTS if os.path.isfile(full + suffix)]
        encoding = encoding_for(self.headers.get("Accept-Encoding"), available)
        sent_path = full + dict(VARIANTS)[encoding] if encoding else full
        try:
            sent_file = open(sent_path, "rb")
        except OSError:
            self.refuse(404)
            return
        with sent_file:
            stat = os.fstat(sent_file.fileno())
            etag = '"%x-%x%s"' % (stat.st_size, stat.st_mtime_ns, "-" + encoding if encoding else "")
            headers = [("ETag", etag),
                       ("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True)),
                       ("Cache-Control", IMMUTABLE if HASHED.search(name) else "no-cache")]
            if available:
                headers.append(("Vary", "Accept-Encoding"))
            if self.unchanged(etag, stat.st_mtime):
                self.send_response(304)
                for header in headers:
                    self.send_header(*header)
                self.end_headers()
                self.note(304)
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1].lower(), "application/octet-stream"))
            self.send_header("Content-Length", str(stat.st_size))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            for header in headers:
                self.send_header(*header)
            self.end_headers()
            sent = 0
            if body and stat.st_size:
                self.wfile.flush()
                sent = self.connection.sendfile(sent_file, 0, stat.st_size)
            self.note(200, encoding, sent)

    def unchanged(self, etag, mtime):
        match = self.headers.get("If-None-Match")
        if match is not None:
            tags = [tag.strip() for tag in match.split(",")]
            return "*" in tags or etag in (tag[2:] if tag.startswith("W/") else tag for tag in tags)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                when = email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, OverflowError):
                return False
            return int(mtime) <= when
        return False


class SiteServer(http.server.ThreadingHTTPServer):
    # A class's thirty browsers, each opening a few connections at once.
    request_queue_size = 256
    daemon_threads = True

    def __init__(self, folder, address, port):
        self.root = os.path.realpath(folder)
        self.requests = RequestLog()
        self.open_connections = set()
        self.connections_lock = threading.Lock()
        super().__init__((address, port), SiteHandler)

    def process_request(self, request, client_address):
        with self.connections_lock:
            self.open_connections.add(request)
        super().process_request(request, client_address)

    def shutdown_request(self, request):
        with self.connections_lock:
            self.open_connections.discard(request)
        super().shutdown_request(request)

    def drop_connections(self):
        with self.connections_lock:
            connections = list(self.open_connections)
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def handle_error(self, request, client_address):
        # A browser that goes away in the middle of a file is no fault.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


class Server:
    """Serves a folder on 127.0.0.1, at a free port or the one given (to
    come back on the same origin), in a thread. .requests: what was asked and
    answered, each {"method", "path", "status", "encoding", "bytes"}."""

    def __init__(self, folder, port=0):
        self.httpd = SiteServer(folder, "127.0.0.1", port)
        self.port = self.httpd.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self.requests = self.httpd.requests
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.drop_connections()
        self.httpd.server_close()


def lan_addresses():
    """This machine's IPv4 addresses on its networks, with their interfaces,
    found without sending anything."""
    found = []
    try:
        listing = subprocess.run(["ip", "-4", "-o", "addr", "show", "up"], capture_output=True,
                                 text=True, timeout=5).stdout
    except (OSError, subprocess.SubprocessError):
        listing = ""
    for line in listing.splitlines():
        fields = line.split()
        if "inet" not in fields:
            continue
        address = fields[fields.index("inet") + 1].split("/")[0]
        if not address.startswith("127.") and "host" not in fields[fields.index("inet"):]:
            found.append((address, fields[1]))
    if not found:
        # The address a packet to another network would leave from: connecting
        # a UDP socket only chooses the route.
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
                probe.connect(("10.255.255.255", 9))
                address = probe.getsockname()[0]
            if not address.startswith("127.") and address != "0.0.0.0":
                found.append((address, None))
        except OSError:
            pass
    return found


def main(argv):
    lan = "--lan" in argv
    args = [arg for arg in argv if arg != "--lan"]
    if not 1 <= len(args) <= 2 or args[0].startswith("-") or (len(args) == 2 and not args[1].isdigit()):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    folder = args[0]
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("serve.py: %s holds no index.html" % folder, file=sys.stderr)
        return 2
    port = int(args[1]) if len(args) > 1 else 0
    # Ctrl+C ends it however it was started: a program started in the
    # background of a script, or below one, inherits SIGINT ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        with SiteServer(folder, "0.0.0.0" if lan else "127.0.0.1", port) as httpd:
            port = httpd.server_address[1]
            print("Kelumo for the browser: http://127.0.0.1:%d/ (Ctrl+C ends it)" % port, flush=True)
            if lan:
                addresses = lan_addresses()
                for address, interface in addresses:
                    print("For the pupils: http://%s:%d/%s" % (address, port, " (%s)" % interface if interface else ""))
                if not addresses:
                    print("For the pupils: this machine has no address on a network besides 127.0.0.1")
                sys.stdout.flush()
            httpd.serve_forever()
    except KeyboardInterrupt:
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
