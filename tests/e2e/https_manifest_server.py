#!/usr/bin/python3
"""Test-only HTTPS server for the update check's end-to-end test.

usage: https_manifest_server.py DIR CERT KEY

Serves the files in DIR/www by their base name over HTTPS on 127.0.0.1,
without a Content-Length (the body ends when the connection closes), in
16 KiB writes. A second plain port takes connections and never answers.
Writes "https PORT" and "silent PORT" to DIR/ports once both listen, and
appends one line per event to DIR/requests: "get NAME", then "sent NAME"
when the whole body went out, or "cut NAME" when the client stopped
reading; "silent" for each connection on the silent port.
"""
import http.server
import os
import socket
import ssl
import sys
import threading

root, cert, key = sys.argv[1:4]
www = os.path.join(root, "www")
log_lock = threading.Lock()


def log(line):
    with log_lock, open(os.path.join(root, "requests"), "a") as f:
        f.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        name = os.path.basename(self.path)
        log("get " + name)
        try:
            with open(os.path.join(www, name), "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404)
            log("missing " + name)
            return
        try:
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            for i in range(0, len(body), 16384):
                self.wfile.write(body[i:i + 16384])
            self.wfile.flush()
            log("sent " + name)
        except OSError:
            log("cut " + name)

    def log_message(self, *args):
        pass


def hold_silent(listener):
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)
        log("silent")


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
server.socket = context.wrap_socket(server.socket, server_side=True)

silent = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
silent.bind(("127.0.0.1", 0))
silent.listen(8)
threading.Thread(target=hold_silent, args=(silent,), daemon=True).start()

ports = os.path.join(root, "ports")
with open(ports + ".tmp", "w") as f:
    f.write("https %d\nsilent %d\n" % (server.server_address[1], silent.getsockname()[1]))
os.rename(ports + ".tmp", ports)
server.serve_forever()
