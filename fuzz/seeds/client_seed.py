#!/usr/bin/env python3
"""Turns a host's side of a recorded join link (frames with their length words,
as capture_session.py writes them) into an input of session_client_fuzz: each
frame's body as a script, its escape bytes doubled.

client_seed.py <recorded stream> <input to write>
"""
import struct
import sys

ESCAPE = 0xFE


def script(body):
    return body.replace(bytes([ESCAPE]), bytes([ESCAPE, 0]))


def main():
    data = open(sys.argv[1], "rb").read()
    out, at = b"", 0
    while at + 4 <= len(data):
        (n,) = struct.unpack_from("<I", data, at)
        body = script(data[at + 4:at + 4 + n])
        if len(body) > 0xFFFF:
            sys.exit("a frame too long for a script")
        out += struct.pack("<H", len(body)) + body
        at += 4 + n
    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
