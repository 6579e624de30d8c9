#!/usr/bin/env python3
"""A local stand-in for the rental service's web site.

Answers the three REST calls of the client (wp-json/rkw/v1/user, .../add,
.../servers) from a JSON script of accounts and replies, checks the HTTP
Basic authorisation and the form fields, and records every request. See
README.md beside this file for the script format and the side endpoints.

Only the Python standard library is used.
"""

import argparse
import base64
import json
import os
import re
import select
import signal
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

API_PREFIX = "/wp-json/rkw/v1/"
SIDE_PREFIX = "/_standin/"
VERSION = "%06x" % 524807
PLACEHOLDER = re.compile(r"\$\{([A-Za-z_][A-Za-z0-9_]*)(?::-([^}]*))?\}")

# The shapes the service's REST interface gives its failures.
NO_ROUTE = {"status": 404, "json": {"code": "rest_no_route",
                                     "message": "No route was found matching the URL and request method.",
                                     "data": {"status": 404}}}
FORBIDDEN = {"status": 401, "json": {"code": "rest_forbidden",
                                      "message": "Sorry, you are not allowed to do that.",
                                      "data": {"status": 401}}}
WRONG_PASSWORD = {"status": 403, "json": {"code": "incorrect_password",
                                           "message": "The password you entered is incorrect.",
                                           "data": {"status": 403}}}
CAPTCHA = {"status": 403, "json": {"code": "captcha_required",
                                    "message": "Please solve the captcha first.",
                                    "data": {"status": 403}}}
NOT_AUTHORISED = {"status": 200, "json": {"auth": "no"}}

REQUIRED_FIELDS = {
    "user": ["email", "password", "version", "mac_addr", "device_id"],
    "add": ["email", "version"],
    "servers": [],
}


def substitute(value, values):
    """Replaces ${NAME} and ${NAME:-default} in every string of the script.
    A string that is one placeholder whose value is a whole number becomes
    that number, so that ports stay numbers."""
    if isinstance(value, dict):
        return {k: substitute(v, values) for k, v in value.items()}
    if isinstance(value, list):
        return [substitute(v, values) for v in value]
    if not isinstance(value, str):
        return value

    def lookup(match):
        name, default = match.group(1), match.group(2)
        if name in values:
            return values[name]
        if default is not None:
            return default
        raise KeyError("no value for ${%s} in the script" % name)

    whole = PLACEHOLDER.fullmatch(value)
    if whole:
        text = lookup(whole)
        return int(text) if re.fullmatch(r"-?\d+", text) else text
    return PLACEHOLDER.sub(lookup, value)


def error_reply(code, message, status=400):
    return {"status": status, "json": {"code": code, "message": message, "data": {"status": status}}}


class RecordingReader:
    """Wraps the request stream and keeps the raw header lines, so that the
    exact form of each line (e.g. no blank after the colon) can be checked."""

    def __init__(self, stream):
        self.stream = stream
        self.lines = []
        self.in_head = True

    def readline(self, *args):
        line = self.stream.readline(*args)
        if self.in_head:
            if line in (b"\r\n", b"\n", b""):
                self.in_head = False
            else:
                self.lines.append(line.decode("latin-1").rstrip("\r\n"))
        return line

    def read(self, *args):
        return self.stream.read(*args)

    def __getattr__(self, name):
        return getattr(self.stream, name)


class StandIn:
    def __init__(self, script, record_file=None):
        self.lock = threading.Lock()
        self.script = script
        self.requests = []
        self.record_file = record_file

    def set_script(self, script):
        with self.lock:
            self.script = script

    def record(self, entry):
        with self.lock:
            self.requests.append(entry)
            if self.record_file:
                with open(self.record_file, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry) + "\n")

    def recorded(self):
        with self.lock:
            return list(self.requests)

    def clear(self):
        with self.lock:
            self.requests = []

    # --- answering ---------------------------------------------------------------
    def answer(self, route, method, headers, form):
        with self.lock:
            script = self.script
        override = script.get("routes", {}).get(route)
        if method != "POST" or route not in REQUIRED_FIELDS:
            return NO_ROUTE
        expected = script.get("credential")
        if expected:
            token = base64.b64encode(expected.encode("utf-8")).decode("ascii")
            if headers.get("Authorization", "") != "Basic " + token:
                return FORBIDDEN
        if override is not None:
            return override
        names = [name for name, _ in form]
        missing = [f for f in REQUIRED_FIELDS[route] if f not in names]
        if missing:
            return error_reply("rest_missing_callback_param", "Missing parameter(s): " + ", ".join(missing))
        fields = dict(form)
        if "version" in fields and fields["version"] != script.get("version", VERSION):
            return error_reply("rest_invalid_param", "Invalid parameter(s): version")
        return getattr(self, "answer_" + route)(script, fields)

    def find_account(self, script, email):
        for account in script.get("accounts", []):
            if account.get("email", "").lower() == email.lower():
                return account
        return None

    def answer_user(self, script, fields):
        account = self.find_account(script, fields["email"])
        if account is None:
            return NOT_AUTHORISED
        if "login" in account:
            return account["login"]
        try:
            password = base64.b64decode(fields["password"], validate=True).decode("utf-8")
        except (ValueError, UnicodeDecodeError):
            return WRONG_PASSWORD
        if password != account.get("password"):
            return WRONG_PASSWORD
        if account.get("captcha"):
            return CAPTCHA
        reply = {"auth": "yes", "ip_addr": "127.0.0.1"}
        reply.update(account.get("reply", {}))
        return {"status": 200, "json": reply}

    def answer_add(self, script, fields):
        add = script.get("add", {})
        email = fields["email"]
        if self.find_account(script, email) is not None or email in add.get("existing", []):
            return {"status": 200, "json": {"response": "exists"}}
        return {"status": 200, "json": {"response": add.get("response", "created")}}

    def answer_servers(self, script, fields):
        return {"status": 200, "json": script.get("servers", [])}


def make_handler(standin):
    class Handler(BaseHTTPRequestHandler):
        server_version = "RackweaveWebStandIn/1"

        def setup(self):
            super().setup()
            self.rfile = RecordingReader(self.rfile)

        def log_message(self, fmt, *args):
            pass

        def read_body(self):
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length > 0 else b""

        def send(self, status, body, content_type="application/json; charset=UTF-8"):
            data = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)

        def hang(self, limit_s):
            # Never answers; waits for the client to give up (or the limit).
            deadline = time.monotonic() + limit_s
            sock = self.connection
            while time.monotonic() < deadline:
                readable, _, _ = select.select([sock], [], [], 0.2)
                if readable:
                    try:
                        if not sock.recv(4096, socket.MSG_PEEK):
                            break
                        sock.recv(4096)
                    except OSError:
                        break
            self.close_connection = True

        def side(self, method):
            name = self.path[len(SIDE_PREFIX):].split("?")[0]
            if name == "requests" and method == "GET":
                return self.send(200, json.dumps(standin.recorded()))
            if name == "clear" and method == "POST":
                standin.clear()
                return self.send(200, "{}")
            if name == "script" and method == "POST":
                try:
                    standin.set_script(json.loads(self.read_body().decode("utf-8")))
                except ValueError as e:
                    return self.send(400, json.dumps({"error": str(e)}))
                return self.send(200, "{}")
            return self.send(404, "{}")

        def handle_any(self, method):
            if self.path.startswith(SIDE_PREFIX):
                return self.side(method)
            raw_lines = list(self.rfile.lines[1:])
            body = self.read_body() if method == "POST" else b""
            text = body.decode("utf-8", "replace")
            form = urllib.parse.parse_qsl(text, keep_blank_values=True)
            path = self.path.split("?")[0]
            route = path[len(API_PREFIX):] if path.startswith(API_PREFIX) else None
            standin.record({
                "method": method,
                "path": path,
                "headers": {k: v for k, v in self.headers.items()},
                "rawHeaders": raw_lines,
                "form": [[k, v] for k, v in form],
                "body": text,
            })
            reply = standin.answer(route, method, self.headers, form)
            if reply.get("delay_ms"):
                time.sleep(reply["delay_ms"] / 1000.0)
            if reply.get("hang"):
                return self.hang(reply.get("hang_limit_s", 120))
            if reply.get("close"):
                self.close_connection = True
                return
            if "body" in reply:
                return self.send(reply.get("status", 200), reply["body"], "text/html; charset=UTF-8")
            return self.send(reply.get("status", 200), json.dumps(reply.get("json")))

        def do_POST(self):
            self.handle_any("POST")

        def do_GET(self):
            self.handle_any("GET")

        def do_PUT(self):
            self.handle_any("PUT")

    return Handler


def main():
    parser = argparse.ArgumentParser(description="Stand-in for the service's web site.")
    parser.add_argument("--script", required=True, help="JSON script of accounts and replies")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--record", help="append every request as one JSON line to this file")
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE",
                        help="value for ${NAME} in the script (the environment is the fallback)")
    args = parser.parse_args()

    values = dict(os.environ)
    for item in args.set:
        name, _, value = item.partition("=")
        values[name] = value
    try:
        with open(args.script, encoding="utf-8") as f:
            script = substitute(json.load(f), values)
    except (OSError, ValueError) as e:
        print("web_standin: cannot read %s: %s" % (args.script, e), file=sys.stderr)
        return 2
    except KeyError as e:
        print("web_standin: %s (give it with --set or the environment)" % e.args[0], file=sys.stderr)
        return 2

    standin = StandIn(script, args.record)
    server = ThreadingHTTPServer((args.host, args.port), make_handler(standin))
    server.daemon_threads = True
    print("port %d" % server.server_address[1], flush=True)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
