#!/usr/bin/env python3
"""A web service on 127.0.0.1 for the client's tests; prints its port, then serves
until its standard input closes (or 300 s pass).

service: POST /echo answers the multipart fields as "name=value" lines in arrival order;
/status/<code> answers that status; POST /big answers 17 MiB without a length; GET
/bytes/<n> answers n bytes i % 251; GET /stall sends 10 of 100 bytes and stops; GET
/huge announces 300 MiB; GET /redirect?to=<url> redirects; PUT /upload/<name> stores
the body in the store folder and answers 201.
proxy: answers every request itself with the Proxy-Authorization header it got."""
import argparse
import email.parser
import email.policy
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse
import warnings


class Service(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    store = "."

    def log_message(self, *args):
        pass

    def answer(self, code, body=b"", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def status_route(self):
        if self.path.startswith("/status/"):
            self.answer(int(self.path.split("/")[2]), b"an error page\n")
            return True
        return False

    def do_POST(self):
        data = self.body()
        if self.status_route():
            return
        if self.path == "/big":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            chunk = b"x" * (1 << 20)
            for _ in range(17):
                self.wfile.write(chunk)
            return
        if self.path == "/empty":
            self.answer(200)
            return
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
            b"Content-Type: " + self.headers["Content-Type"].encode() + b"\r\n\r\n" + data)
        lines = [part.get_param("name", header="content-disposition").encode() + b"=" +
                 part.get_payload(decode=True) + b"\n" for part in message.iter_parts()]
        self.answer(200, b"".join(lines))

    def do_GET(self):
        if self.status_route():
            return
        url = urllib.parse.urlparse(self.path)
        if url.path.startswith("/bytes/"):
            self.answer(200, bytes(i % 251 for i in range(int(url.path.split("/")[2]))))
        elif url.path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(60)
        elif url.path == "/huge":
            self.send_response(200)
            self.send_header("Content-Length", str(300 << 20))
            self.end_headers()
        elif url.path == "/redirect":
            target = urllib.parse.parse_qs(url.query)["to"][0]
            self.answer(302, b"", [("Location", target)])
        else:
            self.answer(404, b"no such page\n")

    def do_PUT(self):
        data = self.body()
        if self.status_route():
            return
        name = os.path.basename(self.path)
        with open(os.path.join(Service.store, name), "wb") as stored:
            stored.write(data)
        self.answer(201, b"stored\n")


class Proxy(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def handle_any(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        body = ("proxied " + self.path + " with " + self.headers.get("Proxy-Authorization", "none")).encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = do_POST = do_PUT = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--proxy", action="store_true")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--tls11", action="store_true")
    parser.add_argument("--store", default=".")
    options = parser.parse_args()
    Service.store = options.store
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy if options.proxy else Service)
    server.daemon_threads = True
    if options.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        if options.tls11:
            warnings.simplefilter("ignore", DeprecationWarning)
            context.set_ciphers("DEFAULT:@SECLEVEL=0")
            context.minimum_version = ssl.TLSVersion.TLSv1
            context.maximum_version = ssl.TLSVersion.TLSv1_1
        context.load_cert_chain(options.cert, options.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    # Ends with the test that started it, whatever happens to the test.
    reader = threading.Thread(target=sys.stdin.read, daemon=True)
    reader.start()
    reader.join(300)
    os._exit(0)


if __name__ == "__main__":
    main()
