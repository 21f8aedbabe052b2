#!/usr/bin/python3
"""The site served by Debian's nginx, run as the user: the one way the site
is started, for ./dev.sh web and for every test that loads it.

usage: server.py SITE PORT [--lan]   serves SITE until Ctrl+C, printing its
                                     address (./dev.sh web); PORT 0 takes a
                                     free one
       server.py --lines SITE        prints the lines of nginx's server { }
                                     block that serve SITE (a school's server)

From Python, as ./dev.sh web serves it:

    from server import Server            # tools/web/ on sys.path
    server = Server(site, port=0)        # 127.0.0.1; lan=True: every address
    server.url, server.port              # http://127.0.0.1:PORT/
    server.requests                      # what was asked and answered, each
                                         # {"method", "path", "status",
                                         #  "encoding", "bytes"}; .clear()
    server.close()                       # ends it and every connection

nginx runs with `daemon off` from a folder of its own (its configuration,
pid, logs and temporary files), made for each server and removed by
close(). The site's lines are tools/web/kelumo.nginx.conf with the site's
folder; around them, one worker, the listening address, the request log
(JSON lines) and a socket of the folder's own that tells when the log is
complete."""

import json
import os
import pwd
import grp
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LINES = os.path.join(HERE, "kelumo.nginx.conf")
NGINX = "/usr/sbin/nginx"
BROTLI = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so"

MAIN = """# Made by tools/web/server.py for one run.
daemon off;
master_process on;
worker_processes 1;
worker_rlimit_nofile 8192;
pid {prefix}/nginx.pid;
error_log {prefix}/error.log error;
load_module {brotli};
{user}
events {{
    worker_connections 4096;
}}

http {{
    client_body_temp_path {prefix}/body;
    proxy_temp_path {prefix}/proxy;
    fastcgi_temp_path {prefix}/fastcgi;
    uwsgi_temp_path {prefix}/uwsgi;
    scgi_temp_path {prefix}/scgi;
    log_format kelumo escape=json
        '{{"method":"$request_method","path":"$request_uri","status":$status,'
        '"encoding":"$sent_http_content_encoding","bytes":$body_bytes_sent}}';
    access_log {prefix}/requests.log kelumo;

    server {{
        {listen}
        include {prefix}/kelumo.conf;
    }}
    # Answered by the one worker once every request before it is logged.
    server {{
        listen unix:{prefix}/logged.sock;
        access_log off;
        location / {{
            return 204;
        }}
    }}
}}
"""


class Taken(Exception):
    """The port cannot be listened on; one line says why."""


def site_lines(folder, template=LINES):
    """The lines of nginx's server { } block that serve FOLDER."""
    with open(template, encoding="utf-8") as f:
        return f.read().replace("@ROOT@", os.path.realpath(folder))


def free_port(address):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind((address, 0))
        return probe.getsockname()[1]


def check_port(address, port):
    """Taken when another program listens on it, as nginx would find."""
    if not 1 <= port <= 65535:
        raise Taken("port %d is not a port (1 to 65535, or 0 for a free one)" % port)
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind((address, port))
        except OSError as error:
            raise Taken("port %d on %s is taken (%s)" % (port, address, error.strerror)) from None


class Requests:
    """The request log from a point on: complete when asked for (the one
    worker answers the log's socket only after every request it finished)."""

    def __init__(self, server):
        self._server = server
        self._start = 0

    def _read(self):
        self._server.logged()
        try:
            with open(self._server.log, "rb") as f:
                f.seek(self._start)
                data = f.read()
        except FileNotFoundError:
            return [], 0
        complete = data[:data.rfind(b"\n") + 1]
        items = []
        for line in complete.splitlines():
            item = json.loads(line)
            item["encoding"] = item["encoding"] or None
            items.append(item)
        return items, len(complete)

    def snapshot(self):
        return self._read()[0]

    def clear(self):
        self._start += self._read()[1]

    def __iter__(self):
        return iter(self.snapshot())

    def __len__(self):
        return len(self.snapshot())

    def __getitem__(self, index):
        return self.snapshot()[index]


class Server:
    """The site's folder served by nginx on 127.0.0.1 (every IPv4 address
    with lan), at a free port or the one given (to come back on the same
    origin). lines: the server block's lines, those of kelumo.nginx.conf
    unless given (a test's changed copy)."""

    def __init__(self, folder, port=0, lan=False, lines=None):
        if not os.path.isfile(NGINX) or not os.path.isfile(BROTLI):
            raise Taken("no nginx with brotli_static here: Debian's nginx and"
                        " libnginx-mod-http-brotli-static serve the site")
        address = "0.0.0.0" if lan else "127.0.0.1"
        self.prefix = tempfile.mkdtemp(prefix="kelumo-nginx-")
        self.log = os.path.join(self.prefix, "requests.log")
        self.process = None
        try:
            with open(os.path.join(self.prefix, "kelumo.conf"), "w", encoding="utf-8") as f:
                f.write(lines if lines is not None else site_lines(folder))
            for attempt in range(5):
                self.port = port or free_port(address)
                check_port(address, self.port)
                if self._start(folder, address) or port:
                    break
            self.url = "http://127.0.0.1:%d/" % self.port
            self.requests = Requests(self)
        except BaseException:
            self.close()
            raise

    def _start(self, folder, address):
        """nginx started and listening; False when the port went meanwhile."""
        user = ""
        if os.geteuid() == 0:
            # Its worker reads the folder as the folder's owner does.
            owner = os.stat(folder)
            user = "user %s %s;" % (pwd.getpwuid(owner.st_uid).pw_name, grp.getgrgid(owner.st_gid).gr_name)
        with open(os.path.join(self.prefix, "nginx.conf"), "w", encoding="utf-8") as f:
            f.write(MAIN.format(prefix=self.prefix, brotli=BROTLI, user=user,
                                listen="listen %s:%d;" % (address, self.port)))
        if user:
            os.chmod(self.prefix, 0o755)
        self.process = subprocess.Popen([NGINX, "-p", self.prefix, "-c", os.path.join(self.prefix, "nginx.conf"),
                                         "-e", os.path.join(self.prefix, "error.log")],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        sock = os.path.join(self.prefix, "logged.sock")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                said = self.process.stderr.read().strip()
                self.process = None
                if "Address already in use" in said:
                    return False
                raise Taken("nginx did not start: " + (said.splitlines() or ["no reason given"])[-1])
            if os.path.exists(sock) and self.workers():
                try:
                    self.logged()
                    return True
                except OSError:
                    pass
            time.sleep(0.02)
        raise Taken("nginx did not answer in 30 s")

    def workers(self):
        """The process ids of nginx's workers."""
        if self.process is None:
            return []
        try:
            with open("/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)) as f:
                return [int(pid) for pid in f.read().split()]
        except OSError:
            return []

    def logged(self):
        """Returns once every request nginx has finished is in its log."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            probe.settimeout(30)
            probe.connect(os.path.join(self.prefix, "logged.sock"))
            probe.sendall(b"GET / HTTP/1.0\r\n\r\n")
            while probe.recv(4096):
                pass

    def wait(self):
        """Until nginx ends (Ctrl+C); its status."""
        return self.process.wait()

    def close(self):
        if self.process is not None:
            if self.process.poll() is None:
                # A fast shutdown: kept-alive connections end with it.
                self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process.stderr.close()
            self.process = None
        shutil.rmtree(self.prefix, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.close()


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
    if len(argv) == 2 and argv[0] == "--lines":
        sys.stdout.write(site_lines(argv[1]))
        return 0
    lan = "--lan" in argv
    args = [arg for arg in argv if arg != "--lan"]
    if len(args) != 2 or args[0].startswith("-") or not re.fullmatch(r"[0-9]+", args[1]):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    folder, port = args[0], int(args[1])
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("server.py: %s holds no index.html" % folder, file=sys.stderr)
        return 2
    # Ctrl+C ends it however it was started: a program started in the
    # background of a script, or below one, inherits SIGINT ignored. nginx,
    # in the same process group, takes the same Ctrl+C as its fast shutdown.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    server = None
    try:
        try:
            server = Server(folder, port, lan)
        except Taken as error:
            print("Kelumo for the browser: %s" % error, file=sys.stderr)
            return 1
        print("Kelumo for the browser: http://127.0.0.1:%d/ (Ctrl+C ends it)" % server.port, flush=True)
        if lan:
            addresses = lan_addresses()
            for address, interface in addresses:
                print("For the pupils: http://%s:%d/%s" % (address, server.port,
                                                           " (%s)" % interface if interface else ""))
            if not addresses:
                print("For the pupils: this machine has no address on a network besides 127.0.0.1")
            sys.stdout.flush()
        status = server.wait()
        if status != 0:
            print("Kelumo for the browser: nginx ended with status %d" % status, file=sys.stderr)
            return 1
    except KeyboardInterrupt:
        print()
    finally:
        if server is not None:
            server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
