#!/usr/bin/env python3
"""The HTTP peer of the accessor tests: serves the files of one folder on 127.0.0.1 and a few lying or slow
paths. Prints its port on the first line of its output and ends when its standard input closes.

    http_server.py FOLDER [--log FILE] [--script FILE] [--forms FILE]

--log FILE      every request is appended to FILE as one line "<method> <path with query>", before it is
                answered (a client that has its answer finds its request in the log)
--script FILE   read at every request when it exists: a JSON object of path (without query) -> status; a
                path listed there is answered with that status and the body "status <n>"
--forms FILE    every POST is appended to FILE, before it is answered, as one line of JSON: "path", "headers"
                (name -> value), "length" (of the body) and "form", the body parsed as a form (name -> list
                of values, percent-decoded; null when the body is no strict form)

Paths:
  /<file>            the file; a Range header is answered with 206 and the bytes asked for
  /norange/<file>    the whole file with 200 whatever the Range header says
  /redirect/<file>   302 to /<file>
  /loop              302 to itself, forever
  /slow              200 with 1024-byte pieces every 50 ms, for 10 s
  /endless           200 without a length: bytes 0, 1, ... 255, 0, 1, ... until the client goes
  /unsized/<n>       200 without a length: n bytes 0, 1, ... 255, 0, 1, ..., then the connection closes
  /otherrange/<file>   a range answered with 206 and as many bytes from the start of the file, named so
  /overlong/<file>     a range answered with 206 naming the range asked, but 100 bytes more than it
  /shortrange/<file>   a range answered with 206 and the first half of it only, named so
  /nocontentrange/<file>  a range answered with 206 and its bytes, without a Content-Range header
  /agent             200 with the request's User-Agent header as the body
  /echo              200 with a JSON object of the request: "method", "headers" (name -> value) and "body"
  /stall             200 announcing 1000 bytes, sends 10, then nothing for 60 s
  .../drip/...       200 announcing 100000 bytes, sends 2 every half second, for 60 s (any path with a
                     "drip" step)
  /tofile            302 to file:///etc/passwd
  /status/<n>        status <n> with the body "status <n>"
  /<dir>/.../<file>  a file in a subfolder of FOLDER (no ".." step), as a map server's tree has them
  anything missing   404 with an error page
A query after any path is ignored.
"""
import http.server
import json
import os
import re
import sys
import threading
import time
import urllib.parse

root = sys.argv[1]
options = dict(zip(sys.argv[2::2], sys.argv[3::2]))
log_path = options.get("--log")
forms_path = options.get("--forms")
script_path = options.get("--script")
log_lock = threading.Lock()


def scripted_status(path):
    if not script_path or not os.path.isfile(script_path):
        return None
    try:
        with open(script_path) as f:
            script = json.load(f)
    except (OSError, ValueError):
        return None
    status = script.get(path) if isinstance(script, dict) else None
    return status if isinstance(status, int) else None


def tree_file(path):
    """The file below root that a path names, or None; a ".." step names nothing."""
    parts = [p for p in path.split("/") if p]
    if not parts or any(p in (".", "..") for p in parts):
        return None
    name = os.path.join(root, *parts)
    return name if os.path.isfile(name) else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def record_form(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        try:
            form = urllib.parse.parse_qs(body.decode("utf-8"), keep_blank_values=True, strict_parsing=True,
                                         errors="strict")
        except (UnicodeDecodeError, ValueError):
            form = None
        entry = {"path": self.path, "headers": {k: v for k, v in self.headers.items()}, "length": len(body),
                 "form": form}
        with log_lock, open(forms_path, "a") as forms:
            forms.write(json.dumps(entry) + "\n")

    def answer(self):
        if log_path:
            with log_lock, open(log_path, "a") as log:
                log.write("%s %s\n" % (self.command, self.path))
        if forms_path and self.command == "POST":
            self.record_form()
        # A query (the SDK's "?t=<time>") does not change what is served.
        path = self.path.split("?", 1)[0]
        status = scripted_status(path)
        if status is not None:
            return self.send_body(status, ("status %d" % status).encode())
        if path == "/echo":
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            echo = {"method": self.command, "headers": {k: v for k, v in self.headers.items()},
                    "body": body.decode("latin-1")}
            return self.send_body(200, json.dumps(echo).encode())
        if path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            try:
                self.wfile.write(b"x" * 10)
                self.wfile.flush()
                time.sleep(60)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if "drip" in path.split("/"):
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(120):
                    self.wfile.write(b"{ ")
                    self.wfile.flush()
                    time.sleep(0.5)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if path == "/tofile":
            return self.send_body(302, b"", [("Location", "file:///etc/passwd")])
        if path.startswith("/status/"):
            code = int(path[len("/status/"):])
            return self.send_body(code, ("status %d" % code).encode())
        if path == "/agent":
            return self.send_body(200, self.headers.get("User-Agent", "").encode())
        if path == "/loop":
            return self.send_body(302, b"", [("Location", "/loop")])
        if path.startswith("/redirect/"):
            return self.send_body(302, b"", [("Location", "/" + path[len("/redirect/"):])])
        if path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", str(1024 * 200))
            self.end_headers()
            try:
                for _ in range(200):
                    self.wfile.write(b"s" * 1024)
                    self.wfile.flush()
                    time.sleep(0.05)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if path.startswith("/unsized/"):
            count = int(path[len("/unsized/"):])
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            piece = bytes(range(256)) * 256
            try:
                while count > 0:
                    self.wfile.write(piece[:count])
                    count -= min(count, len(piece))
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if path == "/endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            if self.command == "HEAD":
                return
            piece = bytes(range(256)) * 256
            try:
                while True:
                    self.wfile.write(piece)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        mode = "range"
        for lie in ("norange", "otherrange", "overlong", "shortrange", "nocontentrange"):
            if path.startswith("/" + lie + "/"):
                mode = lie
                path = path[len(lie) + 1:]
        name = os.path.join(root, os.path.basename(path))
        if mode == "range" and not os.path.isfile(name):
            name = tree_file(path) or name
        if not os.path.isfile(name):
            return self.send_body(404, b"<html>not found</html>")
        with open(name, "rb") as f:
            data = f.read()
        wanted = self.headers.get("Range")
        match = re.fullmatch(r"bytes=(\d+)-(\d*)", wanted or "")
        if mode != "norange" and match:
            first = int(match.group(1))
            last = int(match.group(2)) if match.group(2) else len(data) - 1
            last = min(last, len(data) - 1)
            if first >= len(data):
                return self.send_body(416, b"", [("Content-Range", "bytes */%d" % len(data))])
            named = (first, last)
            part = data[first:last + 1]
            if mode == "otherrange":
                named = (0, last - first)
                part = data[:last - first + 1]
            elif mode == "overlong":
                part = data[first:last + 101]
            elif mode == "shortrange":
                named = (first, first + (last - first) // 2)
                part = data[first:named[1] + 1]
            extra = [("Content-Range", "bytes %d-%d/%d" % (named[0], named[1], len(data)))]
            return self.send_body(206, part, [] if mode == "nocontentrange" else extra)
        self.send_body(200, data)

    do_GET = answer
    do_HEAD = answer
    do_POST = answer


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)


def watch_stdin():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever()
