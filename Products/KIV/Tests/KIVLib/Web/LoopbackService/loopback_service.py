#!/usr/bin/env python3
"""A small web service on 127.0.0.1 for the web tests.

It listens on a port the system chooses and prints "PORT <number>" on its
first line of output. Every request it reads is written to the record
folder as "request-<n>" (the bytes as received) before it answers.

Answers, by request path (query removed):
  /raw/<name>   the bytes of the file <name> in the fixture folder, as they
                stand ("{PORT}" replaced by the service's port), then close;
  /reset        close with a reset as soon as the header block is in;
  anything else the fixture file at that path with 200 and Content-Length,
                404 when there is none.

With --stall it accepts connections and never answers, not even the
encryption handshake. With --plain it speaks without encryption, and answers
an encryption handshake as a plain web server does: 400, then close. With
--old-protocol it offers only protocol versions older than any client should
take.
"""

import argparse
import os
import socket
import ssl
import struct
import sys
import threading
import warnings

HEADER_LIMIT = 64 * 1024
# The first byte of an encrypted connection's first message.
HANDSHAKE_RECORD = b"\x16"


class Service:
    def __init__(self, arguments):
        self.fixtures = arguments.fixtures
        self.record = arguments.record
        self.stall = arguments.stall
        self.context = None
        if not arguments.plain:
            self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            self.context.load_cert_chain(arguments.certificate, arguments.key)
            if arguments.old_protocol:
                # Old on purpose: Python warns of the versions it names.
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore", DeprecationWarning)
                    self.context.minimum_version = ssl.TLSVersion.TLSv1
                    self.context.maximum_version = ssl.TLSVersion.TLSv1_1
                self.context.set_ciphers("DEFAULT:@SECLEVEL=0")
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.count = 0
        self.lock = threading.Lock()
        self.stalled = []

    def run(self):
        print("PORT %d" % self.port, flush=True)
        while True:
            connection, _ = self.listener.accept()
            if self.stall:
                self.stalled.append(connection)
                continue
            threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def serve(self, connection):
        try:
            if self.context is not None:
                connection = self.context.wrap_socket(connection, server_side=True)
            request = self.read_request(connection)
            if request is None:
                return
            self.write_record(request)
            self.answer(connection, request)
        except (OSError, ssl.SSLError):
            pass
        finally:
            try:
                connection.close()
            except OSError:
                pass

    def read_request(self, connection):
        data = b""
        while b"\r\n\r\n" not in data:
            if self.context is None and data.startswith(HANDSHAKE_RECORD):
                connection.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                return None
            if len(data) > HEADER_LIMIT:
                return None
            piece = connection.recv(4096)
            if not piece:
                return None
            data += piece
        head, _, body = data.partition(b"\r\n\r\n")
        if self.path_of(head) == "/reset":
            # Answered before the body is read, so the client is still writing.
            return head + b"\r\n\r\n"
        length = 0
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        while len(body) < length:
            piece = connection.recv(65536)
            if not piece:
                return None
            body += piece
        return head + b"\r\n\r\n" + body

    @staticmethod
    def path_of(request):
        parts = request.split(b" ", 2)
        target = parts[1].decode("latin-1") if len(parts) > 1 else ""
        return target.split("?", 1)[0]

    def write_record(self, request):
        with self.lock:
            self.count += 1
            name = os.path.join(self.record, "request-%d" % self.count)
        with open(name + ".part", "wb") as record:
            record.write(request)
        os.rename(name + ".part", name)

    def answer(self, connection, request):
        path = self.path_of(request)
        if path == "/reset":
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            connection.close()
            return
        if path.startswith("/raw/"):
            with open(os.path.join(self.fixtures, "raw", path[len("/raw/"):]), "rb") as fixture:
                reply = fixture.read().replace(b"{PORT}", str(self.port).encode())
            connection.sendall(reply)
            return
        fixture = os.path.normpath(os.path.join(self.fixtures, path.lstrip("/")))
        if not fixture.startswith(os.path.normpath(self.fixtures) + os.sep) or not os.path.isfile(fixture):
            connection.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            return
        with open(fixture, "rb") as source:
            body = source.read()
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--stall", action="store_true")
    parser.add_argument("--old-protocol", action="store_true")
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--record", required=True)
    arguments = parser.parse_args()
    if not arguments.plain and not (arguments.certificate and arguments.key):
        parser.error("an encrypted service needs --certificate and --key")
    Service(arguments).run()


if __name__ == "__main__":
    sys.exit(main())
