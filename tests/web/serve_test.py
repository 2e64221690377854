#!/usr/bin/env python3
"""Checks scripts/web-serve on a built site: every file comes back whole,
gzip-compressed when asked for, with the type a browser needs to use it
(wasm compiled as it streams in, the licences shown rather than
downloaded), and nothing outside the site folder is served.

  serve_test.py SITE_DIR
"""
import gzip
import os
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

TYPES = {"index.html": "text/html", "page.js": "text/javascript", "page.css": "text/css",
         "orvantika.js": "text/javascript", "orvantika.wasm": "application/wasm",
         "orvantika.dat": "application/octet-stream", "licences.txt": "text/plain"}


def get(url, gzip_ok):
    request = urllib.request.Request(url, headers={"Accept-Encoding": "gzip"} if gzip_ok else {})
    try:
        with urllib.request.urlopen(request, timeout=30) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, b""


def main():
    site = sys.argv[1]
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    here = os.path.dirname(os.path.abspath(__file__))
    server = subprocess.Popen([os.path.join(here, "..", "..", "scripts", "web-serve"), str(port), site])
    base = f"http://127.0.0.1:{port}"
    failures = []
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        for name, wanted in TYPES.items():
            with open(os.path.join(site, name), "rb") as f:
                plain = f.read()
            for gzip_ok in (True, False):
                status, headers, body = get(f"{base}/{name}", gzip_ok)
                if headers.get("Content-Encoding") == "gzip":
                    body = gzip.decompress(body)
                elif gzip_ok:
                    failures.append(f"{name}: not compressed")
                kind = headers.get("Content-Type", "").split(";")[0]
                if status != 200 or kind != wanted or body != plain:
                    failures.append(f"{name} (gzip {gzip_ok}): {status}, {kind!r} (wanted {wanted!r}), "
                                    f"{len(body)} of {len(plain)} bytes")
        status, _, _ = get(f"{base}/", True)
        if status != 200:
            failures.append(f"/: {status}")
        for outside in ("/../README.md", "/%2e%2e/README.md", "/nothing.txt"):
            status, _, _ = get(base + outside, True)
            if status != 404:
                failures.append(f"{outside}: {status}, not 404")
    finally:
        server.terminate()
        server.wait()
    for f in failures:
        print("FAIL web-serve:", f)
    print("web-serve: all checks passed" if not failures else f"web-serve: {len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
