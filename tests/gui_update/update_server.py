#!/usr/bin/env python3
"""HTTPS servers for the update window's tests.

Makes a certificate authority for the test run with openssl, a server
certificate for 127.0.0.1 signed by it and a self-signed one that no CA
vouches for, and serves on two ports:
  trusted   (signed by the test CA)   and   untrusted (self-signed).
Paths:
  /files/NAME     the file NAME of the served folder, with Content-Length
  /stream/NAME    the same without Content-Length (the end of the body is
                  the end of the connection)
  /status/CODE/NAME  the file NAME with status CODE
  /silent         reads the request and never answers
  /trickle        answers one byte every half second, without end
Prints "ready TRUSTED_PORT UNTRUSTED_PORT CA_FILE" once listening, and
stops when its standard input closes.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time

folder = sys.argv[1]
files = os.path.join(folder, "served")
os.makedirs(files, exist_ok=True)


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates():
    p = lambda name: os.path.join(folder, name)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", p("ca.key"), "-out", p("ca.pem"), "-days", "2",
            "-subj", "/CN=Kerfmill test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", p("server.key"), "-out", p("server.csr"), "-subj", "/CN=127.0.0.1")
    with open(p("server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
            "-CAcreateserial", "-out", p("server.pem"), "-days", "2", "-extfile", p("server.ext"))
    openssl("req", "-x509", *ec, "-keyout", p("rogue.key"), "-out", p("rogue.pem"), "-days", "2",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost")
    return p


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_file(self, code, name, length=True):
        try:
            with open(os.path.join(files, os.path.basename(name)), "rb") as f:
                body = f.read()
        except OSError:
            code, body = 404, b"<html><body>Not Found</body></html>"
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.split("/")
        if self.path.startswith("/files/"):
            self.send_file(200, parts[2])
        elif self.path.startswith("/stream/"):
            self.send_file(200, parts[2], length=False)
        elif self.path.startswith("/status/"):
            self.send_file(int(parts[2]), parts[3])
        elif self.path == "/silent":
            time.sleep(600)
        elif self.path == "/trickle":
            for byte in b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" * 1000:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(0.5)
        else:
            self.send_file(404, "")


def serve(cert, key):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.handle_error = lambda request, address: None  # refused handshakes, dropped clients
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake runs in the request's thread, so that a client that
    # refuses the certificate holds up nobody else.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


path = make_certificates()
trusted = serve(path("server.pem"), path("server.key"))
untrusted = serve(path("rogue.pem"), path("rogue.key"))
print("ready", trusted, untrusted, path("ca.pem"), flush=True)
sys.stdin.read()
