#!/usr/bin/python3
"""Makes the browser's site from the program's two files: every file but
index.html named by its content (NAME.HASH.EXT), so that a server may let
browsers keep it for good; index.html, which names them, is the one file
asked for again on each load. Beside each file a gzip and a brotli copy
where smaller, for servers that send them to browsers that take them.

    index.html                     the page (packaging/web/index.html)
    kelumo.HASH.js, kelumo.HASH.wasm
    kelumo.HASH.svg                the icon (the page has it within)
    splash.HASH.png                the splash as the program draws it, one
                                   for each device pixel ratio (splash.py)
    icon-192.HASH.png, icon-512.HASH.png, kelumo.HASH.webmanifest
                                   what installs the page as an app
    sw.HASH.js                     the service worker (packaging/web/sw.js)

usage: site.py PROGRAM_JS PROGRAM_WASM OUT [--pictures DIR] [--stamp TEXT]
  --pictures  DIR/splash-RATIO.png, taken by splash.py (none: no picture)
  --stamp     added to the program's script as a comment: another version
              of the same program, for the tests"""

import argparse
import base64
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WEB = os.path.join(ROOT, "packaging", "web")
ICON = os.path.join(ROOT, "packaging", "icons", "kelumo.svg")

MANIFEST = {
    "id": "./",
    "name": "Kelumo: تمارين ضرب الأعداد العشرية",
    "short_name": "Kelumo",
    "description": "تدرب على ضرب الأعداد العشرية",
    "lang": "ar",
    "dir": "rtl",
    "start_url": "./",
    "scope": "./",
    "display": "standalone",
    "background_color": "#333333",
    "theme_color": "#333333",
    "categories": ["education"],
}


class Site:
    def __init__(self, out):
        self.out = out
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)

    def put(self, stem, ext, data):
        """Writes DATA as STEM.HASH.EXT and returns that name."""
        name = "%s.%s.%s" % (stem, hashlib.sha256(data).hexdigest()[:12], ext)
        self.write(name, data)
        return name

    def write(self, name, data):
        with open(os.path.join(self.out, name), "wb") as file:
            file.write(data)

    def compress(self):
        """gzip and brotli copies of every file they make smaller; pictures
        are compressed already."""
        for name in sorted(os.listdir(self.out)):
            if name.endswith(".png"):
                continue
            path = os.path.join(self.out, name)
            with open(path, "rb") as file:
                data = file.read()
            packed = {"gz": gzip.compress(data, compresslevel=9, mtime=0),
                      "br": subprocess.run(["brotli", "-q", "11", "-c", path], check=True,
                                           stdout=subprocess.PIPE).stdout}
            for ext, smaller in packed.items():
                if len(smaller) < len(data):
                    self.write("%s.%s" % (name, ext), smaller)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def icon_png(size):
    return subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), ICON], check=True,
                          stdout=subprocess.PIPE).stdout


def pictures_in(folder):
    """The splash's pictures by device pixel ratio, smallest first."""
    found = []
    for name in os.listdir(folder or "."):
        match = re.fullmatch(r"splash-([0-9.]+)\.png", name) if folder else None
        if match:
            found.append((float(match.group(1)), os.path.join(folder, name)))
    return sorted(found)


def png_size(data):
    # Width and height, big-endian, at the start of the IHDR chunk.
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("js")
    arguments.add_argument("wasm")
    arguments.add_argument("out")
    arguments.add_argument("--pictures")
    arguments.add_argument("--stamp")
    options = arguments.parse_args()

    site = Site(options.out)
    script = read(options.js)
    if options.stamp:
        script += b"\n// " + options.stamp.encode() + b"\n"
    wasm = read(options.wasm)
    names = {
        "js": site.put("kelumo", "js", script),
        "wasm": site.put("kelumo", "wasm", wasm),
        "icon": site.put("kelumo", "svg", read(ICON)),
    }

    splash, pictures = "", []
    found = pictures_in(options.pictures)
    if found:
        sources = []
        for ratio, path in found:
            data = read(path)
            name = site.put("splash", "png", data)
            pictures.append(name)
            sources.append((ratio, name, png_size(data)))
        ratio, first, (width, height) = sources[0]
        if ratio != 1:
            sys.exit("site.py: no splash picture at device pixel ratio 1 in %s" % options.pictures)
        srcset = ", ".join("%s %gx" % (name, ratio) for ratio, name, _ in sources)
        splash = ('<img id="splash" src="%s" srcset="%s" width="%d" height="%d" alt="Kelumo" decoding="sync">'
                  % (first, srcset, width, height))

    manifest = dict(MANIFEST, icons=[
        {"src": names["icon"], "sizes": "any", "type": "image/svg+xml"},
        {"src": site.put("icon-192", "png", icon_png(192)), "sizes": "192x192", "type": "image/png"},
        {"src": site.put("icon-512", "png", icon_png(512)), "sizes": "512x512", "type": "image/png"},
    ])
    names["manifest"] = site.put("kelumo", "webmanifest",
                                 json.dumps(manifest, ensure_ascii=False, indent=1).encode() + b"\n")

    kept = [names["js"], names["wasm"], names["icon"], names["manifest"]]
    worker = read(os.path.join(WEB, "sw.js")).decode()
    # Its lists stand in sw.js as empty ones, each after its name.
    for key, value in (("FILES", kept), ("PICTURES", pictures)):
        worker = worker.replace("/* @%s@ */ []" % key, json.dumps(value))
    left = re.findall(r"@[A-Z_]+@", worker)
    if left:
        sys.exit("site.py: sw.js still has %s" % ", ".join(left))
    names["sw"] = site.put("sw", "js", worker.encode())

    page = read(os.path.join(WEB, "index.html")).decode()
    # The page's icon is within the page (its <link> and its <img>): an
    # engine with no HTTP cache asked for the file for each, and once more
    # for the worker. The manifest names the file.
    icon = "data:image/svg+xml;base64," + base64.b64encode(read(ICON)).decode()
    for key, value in (("JS", names["js"]), ("WASM", names["wasm"]), ("WASM_BYTES", str(len(wasm))),
                       ("ICON", icon), ("MANIFEST", names["manifest"]), ("SW", names["sw"]),
                       ("SPLASH", splash)):
        page = page.replace("@%s@" % key, value)
    left = re.findall(r"@[A-Z_]+@", page)
    if left:
        sys.exit("site.py: index.html still has %s" % ", ".join(left))
    site.write("index.html", page.encode())
    site.compress()
    print(options.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
