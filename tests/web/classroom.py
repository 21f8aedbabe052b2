#!/usr/bin/python3
"""A class on the site's server, nginx as ./dev.sh web runs it
(tools/web/server.py): thirty cold loads at once, alone and beside 1000
connections that trickle their headers, each client fetching what the page
fetches, then the server's own rules on a small site made for them, then
server.py and server.py --lan as commands, and docs/web.md's lines for a
school's server against tools/web/kelumo.nginx.conf.

usage: classroom.py SITE_DIR [--lines FILE]
  --lines  FILE in place of tools/web/kelumo.nginx.conf (@ROOT@ for the
           folder): a copy with a rule changed, to see its test fail

Each client asks for index.html, then for every file it names (src, href,
data-sw and the program's data-*, one of each srcset's entries, the
manifest's icons), over one kept-alive connection: a third
of them take br and gzip, a third gzip only, a third neither. Every body,
decoded, must be the site's file, with its type, its encoding and its cache
rule; index.html asked again with its ETag must come back 304, empty. One
line when all is right; a line for each fault and status 1 otherwise."""

import argparse
import gzip
import html.parser
import http.client
import json
import os
import re
import resource
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

import brotli

# The browsers' drivers and the site's server and maker live with the build, in tools/web/.
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web")
sys.path.insert(0, TOOLS)
from server import Server, lan_addresses, site_lines  # noqa: E402

CLIENTS = 30
CLIENT_LIMIT = 60.0
CLASS_LIMIT = 90.0
# What each third of the class accepts, and the encodings it then gets, best first.
ACCEPTS = (("br, gzip", ("br", "gzip")), ("gzip", ("gzip",)), (None, ()))
SUFFIXES = {"br": ".br", "gzip": ".gz"}
# What a browser must be told each file of the site is.
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".svg": "image/svg+xml", ".png": "image/png", ".webmanifest": "application/manifest+json"}
HASHED = re.compile(r"\.[0-9a-f]{12}\.[^/]+$")
IMMUTABLE = "public, max-age=31536000, immutable"


def site_name(value, base="index.html"):
    """The file of the site a URL in a page names, as a browser resolves
    it against the page's address; None for one elsewhere."""
    resolved = urllib.parse.urlsplit(urllib.parse.urljoin("http://site/" + base, value.strip()))
    name = urllib.parse.unquote(resolved.path.lstrip("/"))
    return name if resolved.netloc == "site" and name else None


class Names(html.parser.HTMLParser):
    """The site's files a page names: in src and href, in data-* attributes
    that hold a file name (data-sw, the program's), and in srcset, whose
    entries are the choices of one image (a browser fetches one of them)."""

    def __init__(self):
        super().__init__()
        self.names = []
        self.choices = []

    def add(self, name):
        if name and name not in self.names:
            self.names.append(name)

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            return
        for key, value in attrs:
            if value is None or value.startswith("#"):
                continue
            if key == "srcset":
                entries = [site_name(entry.split()[0]) for entry in value.split(",") if entry.strip()]
                self.choices.append([entry for entry in entries if entry])
            elif key in ("src", "href") or (key.startswith("data-") and re.fullmatch(r"[^\s:]+\.[A-Za-z0-9]+", value)):
                self.add(site_name(value))


def page_files(site):
    """What index.html names, with the icons its manifests name: (the files
    every page fetches, the choices of which it fetches one)."""
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        page = Names()
        page.feed(f.read())
    for name in list(page.names):
        if name.endswith(".webmanifest") and os.path.isfile(os.path.join(site, name)):
            with open(os.path.join(site, name), encoding="utf-8") as f:
                for icon in json.load(f).get("icons", []):
                    page.add(site_name(icon["src"], name))
    return page.names, [choice for choice in page.choices if choice]


def decoded(body, encoding):
    if encoding == "br":
        return brotli.decompress(body)
    if encoding == "gzip":
        return gzip.decompress(body)
    return body


def expected(site, name, takes):
    """What the server must send for a file: its encoding, type and cache rule."""
    path = os.path.join(site, name)
    has = [coding for coding in ("br", "gzip") if os.path.isfile(path + SUFFIXES[coding])]
    encoding = next((coding for coding in takes if coding in has), None)
    kind = TYPES.get(os.path.splitext(name)[1], "a type this test does not know")
    cache = IMMUTABLE if HASHED.search(name) else "no-cache"
    return encoding, kind, cache, bool(has)


def check_reply(what, reply, body, site, name, takes, exact=True):
    """The faults of one 200 answer for a file of the site; not EXACT: any
    encoding the client takes and the site has."""
    faults = []
    encoding, kind, cache, varied = expected(site, name, takes)
    headers = {key: reply.getheader(key) for key in
               ("Content-Type", "Content-Encoding", "Content-Length", "Cache-Control", "Vary", "ETag", "Last-Modified")}
    if not exact and headers["Content-Encoding"] in takes \
            and os.path.isfile(os.path.join(site, name) + SUFFIXES[headers["Content-Encoding"]]):
        encoding = headers["Content-Encoding"]
    if reply.status != 200:
        return ["%s: status %d" % (what, reply.status)]
    for header, want in (("Content-Type", kind), ("Content-Encoding", encoding), ("Cache-Control", cache),
                         ("Vary", "Accept-Encoding" if varied else None), ("Content-Length", str(len(body)))):
        if headers[header] != want:
            faults.append("%s: %s %r, not %r" % (what, header, headers[header], want))
    if cache == "no-cache" and not (headers["ETag"] and headers["Last-Modified"]):
        faults.append("%s: no ETag or Last-Modified beside no-cache" % what)
    with open(os.path.join(site, name), "rb") as f:
        want = f.read()
    try:
        got = decoded(body, headers["Content-Encoding"])
    except (OSError, EOFError, zlib.error, brotli.error) as error:
        return faults + ["%s: its %s body does not decode: %s" % (what, headers["Content-Encoding"], error)]
    if got != want:
        faults.append("%s: %d bytes (%d decoded) that are not the site's %d" % (what, len(body), len(got), len(want)))
    return faults


def pupil(index, url, site, names, start, results):
    """One cold load and one load again of index.html, as a browser makes
    them; of each image's choices the pupils take each in turn, as a class
    has screens of each density."""
    accept, takes = ACCEPTS[index % len(ACCEPTS)]
    names, choices = names
    names = names + [choice[index % len(choice)] for choice in choices]
    faults = []
    host, port = url.split("/")[2].split(":")
    connection = http.client.HTTPConnection(host, int(port), timeout=CLIENT_LIMIT)
    received = 0
    try:
        start.wait()
        begun = time.monotonic()
        etag = None
        for name in ["index.html"] + names:
            headers = {"Accept-Encoding": accept} if accept else {}
            connection.request("GET", "/" + name, headers=headers)
            reply = connection.getresponse()
            body = reply.read()
            received += len(body)
            faults += check_reply("pupil %d, %s (%s)" % (index + 1, name, accept or "no Accept-Encoding"),
                                  reply, body, site, name, takes, exact=False)
            if name == "index.html":
                etag, came = reply.getheader("ETag"), reply.getheader("Content-Encoding")
        # Asked again as the copy that came is asked for.
        connection.request("GET", "/index.html", headers={**({"Accept-Encoding": came} if came else {}),
                                                          "If-None-Match": etag or '"none"'})
        reply = connection.getresponse()
        body = reply.read()
        if reply.status != 304 or body:
            faults.append("pupil %d, index.html again with its ETag: status %d, %d bytes, not 304 and none"
                          % (index + 1, reply.status, len(body)))
        took = time.monotonic() - begun
        if took > CLIENT_LIMIT:
            faults.append("pupil %d took %.2f s, over %.0f s" % (index + 1, took, CLIENT_LIMIT))
    except (OSError, http.client.HTTPException) as error:
        faults.append("pupil %d: %s: %s" % (index + 1, type(error).__name__, error))
        took = None
    finally:
        connection.close()
    results[index] = (faults, took, received)


class Trickle:
    """COUNT connections from one machine, each sending a request's header
    a line every EVERY seconds and never ending it; when the server dropped
    each, after how long."""

    def __init__(self, port, count, every):
        self.every = every
        self.began = time.monotonic()
        self.open = []
        for _ in range(count):
            sock = socket.create_connection(("127.0.0.1", port), timeout=10)
            sock.sendall(b"GET /index.html HTTP/1.1\r\nHost: school\r\n")
            sock.setblocking(False)
            self.open.append(sock)
        self.dropped = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        line = 0
        next_line = time.monotonic() + self.every
        poll = select.poll()
        by_fd = {}
        for sock in self.open:
            poll.register(sock, select.POLLIN)
            by_fd[sock.fileno()] = sock
        while self.open and not self.stopping.is_set():
            wait = max(0.0, min(0.5, next_line - time.monotonic()))
            for fd, _ in poll.poll(wait * 1000):
                sock = by_fd.pop(fd)
                poll.unregister(fd)
                try:
                    sock.recv(4096)
                except OSError:
                    pass
                self.dropped.append(time.monotonic() - self.began)
                self.open.remove(sock)
                sock.close()
            if time.monotonic() >= next_line:
                line += 1
                for sock in list(self.open):
                    try:
                        sock.send(b"X-Line-%d: still coming\r\n" % line)
                    except OSError:
                        pass
                next_line += self.every

    def wait_dropped(self, limit):
        """Until every connection was dropped, or LIMIT seconds from the start."""
        while self.open and time.monotonic() - self.began < limit:
            self.thread.join(0.2)
        return len(self.open)

    def close(self):
        self.stopping.set()
        self.thread.join()
        for sock in self.open:
            sock.close()


# A client must send its whole header within this (client_header_timeout).
HEADER_SECONDS = 10
TRICKLING = 1000


def class_round(server, site, names, trickle):
    """Thirty cold loads at once; with TRICKLE, beside it. Each pupil may
    get either encoding it takes: of thirty first requests at once, nginx's
    brotli_static now and then leaves one to gzip_static (the single
    requests of server_rules are exact). Faults, the last pupil's time, the
    bytes the server sent."""
    start = threading.Barrier(CLIENTS + 1)
    results = [None] * CLIENTS
    pupils = [threading.Thread(target=pupil, args=(index, server.url, site, names, start, results),
                               daemon=True) for index in range(CLIENTS)]
    server.requests.clear()
    for thread in pupils:
        thread.start()
    start.wait()
    begun = time.monotonic()
    for thread in pupils:
        thread.join(max(0.0, CLASS_LIMIT - (time.monotonic() - begun)))
    elapsed = time.monotonic() - begun
    faults = []
    beside = " beside %d trickling connections" % TRICKLING if trickle else ""
    if any(thread.is_alive() for thread in pupils):
        faults.append("%d of the %d pupils not done after %.0f s%s"
                      % (sum(thread.is_alive() for thread in pupils), CLIENTS, CLASS_LIMIT, beside))
    done = [result for result in results if result]
    for result in done:
        faults += [fault + beside for fault in result[0]]
    sent = sum(item["bytes"] for item in server.requests)
    received = sum(result[2] for result in done)
    if not faults and sent != received:
        faults.append("the server says it sent %d bytes of files, the pupils got %d%s" % (sent, received, beside))
    last = max((result[1] for result in done if result[1] is not None), default=elapsed)
    return faults, last, sent


def class_at_once(site, lines):
    """Thirty cold loads at once, then again while one machine holds 1000
    connections that trickle their headers, a line every 2 s: each pupil
    done in time, each trickling connection dropped once its header's time
    is over."""
    names = page_files(site)
    missing = [name for name in names[0] + sum(names[1], []) if not os.path.isfile(os.path.join(site, name))]
    if missing:
        return ["index.html names files the site does not hold: %s" % ", ".join(missing)], None
    server = Server(site, lines=lines)
    trickle = None
    try:
        faults, quiet, sent = class_round(server, site, names, None)
        trickle = Trickle(server.port, TRICKLING, 2.0)
        more, busy, _ = class_round(server, site, names, trickle)
        faults += more
        limit = HEADER_SECONDS + 8
        still = trickle.wait_dropped(limit)
        if still:
            faults.append("%d of %d connections that trickle their headers still open after %d s"
                          % (still, TRICKLING, limit))
        return faults, ("%d cold loads at once: all right, the last done after %.2f s (%.0f MB sent); beside %d"
                        " connections trickling their headers, after %.2f s, the trickling ones dropped after"
                        " %.0f to %.0f s" % (CLIENTS, quiet, sent / 1e6, TRICKLING, busy,
                                             min(trickle.dropped, default=0), max(trickle.dropped, default=0)))
    finally:
        if trickle:
            trickle.close()
        server.close()


class Broken(Exception):
    """A request that got no answer, or one that is not HTTP."""


def fetch(url, path, method="GET", headers=None, connection=None):
    """(status, headers, body) of one request, the path sent as it is."""
    host, port = url.split("/")[2].split(":")
    own = connection is None
    connection = connection or http.client.HTTPConnection(host, int(port), timeout=30)
    try:
        connection.request(method, path, headers=headers or {})
        reply = connection.getresponse()
        return reply.status, {key.lower(): value for key, value in reply.getheaders()}, reply.read()
    except (OSError, http.client.HTTPException) as error:
        raise Broken("%s %s %s: %s: %s" % (method, path, headers or "", type(error).__name__, error)) from error
    finally:
        if own:
            connection.close()


def small_site(top):
    """A site to try the server's rules on, with a file beside it that must
    never be served, and links out of it."""
    site = os.path.join(top, "site")
    os.makedirs(os.path.join(site, "sub"))
    program = b"console.log('kelumo');\n" * 400
    files = {"index.html": b"<!DOCTYPE html><title>Kelumo</title>\n", "app.0123456789ab.js": program,
             "app.0123456789ab.js.gz": gzip.compress(program, 9), "app.0123456789ab.js.br": brotli.compress(program),
             "sub/notes.txt": b"notes\n", "plain.txt": b"plain\n"}
    for name, data in files.items():
        with open(os.path.join(site, name), "wb") as f:
            f.write(data)
    with open(os.path.join(top, "secret.txt"), "wb") as f:
        f.write(b"not for pupils\n")
    os.symlink(os.path.join(top, "secret.txt"), os.path.join(site, "out.txt"))
    os.symlink(top, os.path.join(site, "outside"))
    os.symlink("plain.txt", os.path.join(site, "inside.txt"))
    # A file whose compressed copies are links out of the folder.
    with open(os.path.join(site, "copies.txt"), "wb") as f:
        f.write(b"copies\n")
    for suffix, packed in ((".gz", gzip.compress(b"not for pupils\n")), (".br", brotli.compress(b"not for pupils\n"))):
        with open(os.path.join(top, "secret.txt" + suffix), "wb") as f:
            f.write(packed)
        os.symlink(os.path.join(top, "secret.txt" + suffix), os.path.join(site, "copies.txt" + suffix))
    return site, program


def replies(port, data, timeout=15):
    """The answers to DATA sent on one connection as it is, read until the
    server closes it: (status, headers, body) each."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as sock:
        sock.sendall(data)
        got = b""
        try:
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                got += chunk
        except OSError:
            pass
    answers = []
    heads = [line.split(b" ")[0] for line in data.split(b"\r\n") if line.startswith((b"GET ", b"HEAD "))]
    while got:
        head, _, got = got.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        if not re.match(r"HTTP/1\.[01] [0-9]{3}", lines[0]):
            answers.append((0, {}, head[:40]))
            break
        headers = {k.strip().lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:])}
        status = int(lines[0].split()[1])
        method = heads[len(answers)] if len(answers) < len(heads) else b"GET"
        length = 0 if method == b"HEAD" or status == 304 else int(headers.get("content-length", 0))
        answers.append((status, headers, got[:length]))
        got = got[length:]
    return answers


def requests_as_sent(port, program):
    """Range, absolute-form targets, a GET with a body: the faults."""
    faults = []
    size = len(program)
    js = "/app.0123456789ab.js"
    # A body that, read as a request, would be answered before the next one.
    inner, then = "GET /sub/notes.txt HTTP/1.1\r\nHost: x\r\n\r\n", "GET /index.html HTTP/1.1\r\nHost: x\r\n"
    for what, ask, want in (
            ("Range: bytes=0-9", "GET %s HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9\r\n" % js,
             [(206, "bytes 0-9/%d" % size, program[:10])]),
            ("Range: bytes=-5", "GET %s HTTP/1.1\r\nHost: x\r\nRange: bytes=-5\r\n" % js,
             [(206, "bytes %d-%d/%d" % (size - 5, size - 1, size), program[-5:])]),
            ("Range past the end", "GET %s HTTP/1.1\r\nHost: x\r\nRange: bytes=%d-\r\n" % (js, size),
             [(416, "bytes */%d" % size, None)]),
            ("HEAD with Range", "HEAD %s HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9\r\n" % js,
             [(206, "bytes 0-9/%d" % size, b"")]),
            ("an absolute-form target", "GET http://127.0.0.1:%d/plain.txt HTTP/1.1\r\nHost: x\r\n" % port,
             [(200, None, b"plain\n")]),
            ("an absolute-form target of another name", "GET http://school.example/sub/notes.txt HTTP/1.1\r\n"
             "Host: x\r\n", [(200, None, b"notes\n")]),
            ("a GET with a body that looks like a request",
             "GET /plain.txt HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n%s" % (len(inner), inner) + then,
             [(200, None, b"plain\n"), (200, None, None)]),
            ("a GET with a chunked body",
             "GET /plain.txt HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n%x\r\n%s\r\n0\r\n\r\n"
             % (len(inner), inner) + then, [(200, None, b"plain\n"), (200, None, None)])):
        got = replies(port, (ask + "Connection: close\r\n\r\n").encode())
        seen = [(status, headers.get("content-range"), body) for status, headers, body in got]
        if len(seen) != len(want) or any(s != w[0] or (w[1] and r != w[1]) or (w[2] is not None and b != w[2])
                                         for (s, r, b), w in zip(seen, want)):
            faults.append("%s: %s, not %s" % (what, [(s, r, b[:20]) for s, r, b in seen],
                                              [(s, r, b and b[:20]) for s, r, b in want]))
    return faults


def oversized(server):
    """100 connections each sending header lines of 65,000 bytes that never
    end: each gets a 4xx, and the server's memory stays within 16 MB."""
    faults = []
    workers = server.workers()

    def memory(key):
        total = 0
        for pid in workers:
            with open("/proc/%d/status" % pid) as f:
                total += next(int(line.split()[1]) for line in f if line.startswith(key + ":"))
        return total * 1024

    before, peak_before = memory("VmRSS"), memory("VmHWM")
    statuses = []

    def one():
        with socket.create_connection(("127.0.0.1", server.port), timeout=20) as sock:
            try:
                sock.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n")
                for line in range(99):
                    sock.sendall(b"X-Big-%d: " % line + b"a" * 65000 + b"\r\n")
            except OSError:
                pass
            try:
                answer = sock.recv(64)
            except OSError:
                answer = b""
            statuses.append(int(answer.split()[1]) if answer.startswith(b"HTTP/1.") else None)

    threads = [threading.Thread(target=one, daemon=True) for _ in range(100)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(60)
    grew, after = memory("VmHWM") - max(before, peak_before), memory("VmRSS") - before
    refused = sum(1 for status in statuses if status and 400 <= status < 500)
    if refused != len(threads):
        faults.append("of 100 connections with header lines of 65,000 bytes, %d got a 4xx (%s)"
                      % (refused, sorted(set(map(str, statuses)))))
    if grew > 16e6 or after > 16e6:
        faults.append("100 connections with oversized headers took the server's memory up by %.0f MB (%.0f MB"
                      " after them), past 16 MB" % (grew / 1e6, after / 1e6))
    return faults, max(grew, after)


def server_rules(top, lines):
    faults = []
    site, program = small_site(top)
    server = Server(site, lines=lines)
    url, js = server.url, "/app.0123456789ab.js"
    try:
        # Which file comes for each Accept-Encoding.
        # br whenever it is taken, at any weight but 0; "*" and x-gzip are
        # not read (no browser sends them).
        for accept, encoding in (("br, gzip", "br"), ("gzip, br", "br"), ("gzip, deflate, br", "br"),
                                 ("gzip", "gzip"), ("br;q=0, gzip", "gzip"), ("br;q=0, gzip;q=0", None),
                                 ("gzip;q=0", None), ("*", None), ("identity", None), ("br;q=0.5, gzip;q=0.8", "br"),
                                 ("BR;Q=1.0", "br"), ("", None)):
            status, headers, body = fetch(url, js, headers={"Accept-Encoding": accept})
            if status != 200 or headers.get("content-encoding") != encoding or decoded(body, encoding) != program:
                faults.append("Accept-Encoding %r: status %d, %s, not the program as %s"
                              % (accept, status, headers.get("content-encoding"), encoding))

        # Asked again: 304 with no body, or the file when it changed or the tag
        # is another; all on one connection, where a body after a 304 would
        # be taken for the next answer.
        kept = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
        status, headers, body = fetch(url, "/", connection=kept)
        tag, modified = headers.get("etag"), headers.get("last-modified")
        for what, ask, want in (("its ETag", {"If-None-Match": tag}, 304),
                                ("its ETag among others", {"If-None-Match": '"x", %s' % tag}, 304),
                                ("its ETag, weak", {"If-None-Match": "W/" + str(tag)}, 304),
                                ("*", {"If-None-Match": "*"}, 304),
                                ("another ETag", {"If-None-Match": '"x"'}, 200),
                                ("another ETag and its date",
                                 {"If-None-Match": '"x"', "If-Modified-Since": modified}, 200),
                                ("its date", {"If-Modified-Since": modified}, 304),
                                ("an older date", {"If-Modified-Since": "Mon, 01 Jan 2001 00:00:00 GMT"}, 200),
                                ("a date that is none", {"If-Modified-Since": "soon"}, 200),
                                ("the gzip one's ETag", {"If-None-Match": tag, "Accept-Encoding": "gzip"}, 304)):
            for path in ("/", "/index.html"):
                status, headers, body = fetch(url, path, headers=ask, connection=kept)
                if status != want or (want == 304 and (body or headers.get("etag") != tag
                                                       or headers.get("cache-control") != "no-cache")):
                    faults.append("%s asked with %s: status %d, %d bytes, ETag %s, not %d"
                                  % (path, what, status, len(body), headers.get("etag"), want))
        status, headers, _ = fetch(url, js, headers={"Accept-Encoding": "br"}, connection=kept)
        br_tag = headers.get("etag")
        status, headers, body = fetch(url, js, headers={"Accept-Encoding": "gzip", "If-None-Match": br_tag},
                                      connection=kept)
        if status != 200 or headers.get("content-encoding") != "gzip" or decoded(body, "gzip") != program:
            faults.append("the br file's ETag answered for the gzip one: status %d" % status)
        kept.close()

        # Nothing outside the folder, no listings, no variant by its own name.
        # No link is followed, not even one inside.
        for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/sub/../../secret.txt",
                     "/sub/%2e%2e/%2e%2e/secret.txt", "/..%2f..%2fsecret.txt", "/..\\secret.txt",
                     "/%2e%2e%5csecret.txt", "/" + os.path.join(top, "secret.txt"),
                     "/%2F" + os.path.join(top, "secret.txt").lstrip("/").replace("/", "%2F"),
                     "//" + os.path.join(top, "secret.txt").lstrip("/"), "http://127.0.0.1/../secret.txt",
                     "secret.txt", "/out.txt", "/outside/secret.txt", "/plain.txt%00.html", "/%ff", "/sub/",
                     "/sub", "/outside/", js + ".gz", js + ".br", "/nothing.html", "/inside.txt"):
            status, _, body = fetch(url, path)
            if status < 400 and not (path == "/sub" and status == 301) or b"not for pupils" in body \
                    or b"notes.txt" in body:
                faults.append("%s: status %d, not refused" % (path, status))
        # Compressed copies that are links out of the folder.
        for accept in ("br", "gzip", None):
            status, headers, body = fetch(url, "/copies.txt", headers={"Accept-Encoding": accept} if accept else {})
            try:
                plain = decoded(body, headers.get("content-encoding"))
            except Exception:
                plain = body
            if b"not for pupils" in plain or (status == 200 and plain != b"copies\n"):
                faults.append("/copies.txt (%s), whose copies are links out: status %d, %r"
                              % (accept, status, plain[:40]))
        faults += requests_as_sent(server.port, program)
        for path, want in (("/sub/notes.txt", b"notes\n"), ("/plain.txt?x=1", b"plain\n")):
            status, _, body = fetch(url, path)
            if status != 200 or body != want:
                faults.append("%s: status %d, %r, not the file" % (path, status, body[:40]))

        # HEAD: the headers of GET and no body, the connection kept for the next request.
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
        try:
            for path, accept in (("/", None), (js, "br"), (js, "gzip"), (js, None)):
                ask = {"Accept-Encoding": accept} if accept else {}
                _, got, _ = fetch(url, path, headers=ask)
                status, headers, body = fetch(url, path, "HEAD", ask, connection)
                same = {key: headers.get(key) for key in ("content-length", "content-type", "content-encoding",
                                                          "etag", "cache-control", "vary")}
                if status != 200 or body or same != {key: got.get(key) for key in same}:
                    faults.append("HEAD %s (%s): status %d, headers %s" % (path, accept, status, same))
            status, _, body = fetch(url, "/plain.txt", connection=connection)
            if status != 200 or body != b"plain\n":
                faults.append("GET after HEAD on one connection: status %d, %r" % (status, body[:40]))
        finally:
            connection.close()
        heads = [item for item in server.requests if item["method"] == "HEAD"]
        if not heads or any(item["bytes"] for item in heads):
            faults.append("the server's log of the HEADs: %s" % heads)

        # Sixty connections open at once, each answered.
        held = [socket.create_connection(("127.0.0.1", server.port), timeout=30) for _ in range(60)]
        try:
            for sock in held:
                sock.sendall(b"HEAD /plain.txt HTTP/1.1\r\nHost: x\r\n\r\n")
            answered = sum(sock.recv(64).startswith(b"HTTP/1.1 200") for sock in held)
        finally:
            for sock in held:
                sock.close()
        if answered != len(held):
            faults.append("of %d connections open at once, %d answered" % (len(held), answered))
        big, grown = oversized(server)
        faults += big
        # A browser keeps its connection open after its last request; closing
        # the server ends it at once.
        idle = socket.create_connection(("127.0.0.1", server.port), timeout=10)
        idle.sendall(b"HEAD /plain.txt HTTP/1.1\r\nHost: x\r\n\r\n")
        idle.recv(4096)
    finally:
        began = time.monotonic()
        server.close()
        closing = time.monotonic() - began
    idle.settimeout(5)
    try:
        rest = repr(idle.recv(4096)[:40]) or "its end"
    except TimeoutError:
        rest = "nothing in 5 s"
    except OSError:
        rest = "its end"
    idle.close()
    if closing > 2 or rest not in ("b''", "its end"):
        faults.append("Server.close() with a connection kept open took %.1f s; the connection then got %s"
                      % (closing, rest))

    # Back on the same port, for the same origin.
    again = Server(site, port=server.port)
    try:
        status, _, body = fetch(again.url, "/plain.txt")
        if again.url != url or status != 200 or body != b"plain\n":
            faults.append("served again on port %d: %s, status %d" % (server.port, again.url, status))
    finally:
        again.close()
    return faults, grown


def command(site, lan):
    """server.py as ./dev.sh web starts it: its lines, its address(es), Ctrl+C."""
    faults, note = [], None
    serve = [sys.executable, os.path.join(TOOLS, "server.py"), site, "0"] + (["--lan"] if lan else [])
    process = subprocess.Popen(serve,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               start_new_session=True)
    name = "server.py" + (" --lan" if lan else "")
    try:
        lines = [process.stdout.readline()]
        loopback = re.search(r"http://127\.0\.0\.1:(\d+)/", lines[0])
        if not loopback:
            return ["%s said %r, not its address" % (name, lines[0])], None
        port = int(loopback.group(1))
        addresses = []
        if lan:
            # Its lines come at once, before it serves.
            lines.append(process.stdout.readline())
            while select.select([process.stdout], [], [], 1.0)[0]:
                lines.append(process.stdout.readline())
            addresses = [found.group(1) for found in (re.search(r"For the pupils: http://([0-9.]+):%d/" % port, line)
                                                      for line in lines) if found]
            if not addresses and not any("no address on a network" in line for line in lines):
                faults.append("%s said %r, neither the pupils' address nor that there is none" % (name, lines))
        else:
            addresses = [address for address, _ in lan_addresses()]
        with open(os.path.join(site, "index.html"), "rb") as f:
            page = f.read()
        for address in addresses:
            try:
                status, _, body = fetch("http://%s:%d/" % (address, port), "/")
                reached = status == 200 and body == page
            except Broken:
                reached = False
            if reached != lan:
                faults.append("%s %s on %s:%d" % (name, "does not answer" if lan else "answers", address, port))
        if lan:
            note = ("--lan gave %s, which answers" % ", ".join("http://%s:%d/" % (a, port) for a in addresses)
                    if addresses else "--lan found no address on a network here, and said so")
        else:
            # Another on the same port, or on one that is none: one line each, and status 1.
            for taken in (port, 70000):
                again = subprocess.run([sys.executable, os.path.join(TOOLS, "server.py"), site, str(taken)],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=30)
                said = again.stdout.strip().splitlines()
                if again.returncode != 1 or len(said) != 1 or str(taken) not in said[0]:
                    faults.append("server.py on port %d (taken or none) ended with status %d, saying %r"
                                  % (taken, again.returncode, again.stdout))
        process.send_signal(signal.SIGINT)
        try:
            rest, _ = process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            return faults + ["%s still serves 10 s after Ctrl+C" % name], note
        if process.returncode != 0 or rest.strip():
            faults.append("after Ctrl+C %s ended with status %d, saying %r" % (name, process.returncode, rest))
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    return faults, note


def documented(lines):
    """docs/web.md's lines for a school's server are the ones served here."""
    with open(os.path.join(TOOLS, "..", "..", "docs", "web.md"), encoding="utf-8") as f:
        blocks = re.findall(r"```nginx\n(.*?)```", f.read(), re.S)
    want = (lines or site_lines("/srv/kelumo")).replace(os.path.realpath("/srv/kelumo"), "/srv/kelumo")
    if want not in blocks:
        return ["docs/web.md has no nginx block that is tools/web/kelumo.nginx.conf for /srv/kelumo"]
    return []


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("site")
    arguments.add_argument("--lines", help="the server block's lines to try in place of tools/web/kelumo.nginx.conf"
                           " (@ROOT@ for the folder): a changed copy, to see a rule's test fail without it")
    options = arguments.parse_args()
    site = options.site
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit("usage: classroom.py SITE_DIR (a folder with index.html)")
    # A thousand connections and the class's own, past Debian's default soft limit.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))
    template = None
    if options.lines:
        with open(options.lines, encoding="utf-8") as f:
            template = f.read()

    def lines(folder):
        return template.replace("@ROOT@", os.path.realpath(folder)) if template else None

    faults, line = class_at_once(site, lines(site))
    top = tempfile.mkdtemp(prefix="kelumo-classroom-")
    note = None
    try:
        small = os.path.join(top, "site")
        rules, grown = server_rules(top, lines(small))
        faults += rules
        if not template:
            lan_faults, note = command(small, lan=True)
            faults += lan_faults
            faults += command(small, lan=False)[0]
        faults += documented(template and lines("/srv/kelumo"))
    except Broken as error:
        faults.append(str(error))
    finally:
        shutil.rmtree(top)
    for fault in faults:
        print("Fault: " + fault)
    if faults:
        return 1
    print(line)
    print("The server itself: 304s, encodings, Range, absolute-form targets, a GET's body, paths and links outside,"
          " HEAD, many connections, headers past their bound (memory up %.1f MB), the same port again, a taken"
          " port, loopback only without --lan, the documented lines: all right; %s" % (grown / 1e6, note))
    return 0


if __name__ == "__main__":
    sys.exit(main())
