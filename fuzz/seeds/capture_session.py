#!/usr/bin/env python3
"""Records the session service's traffic on the loopback interface.

Run inside a network namespace of its own with only lo up (unshare -rn),
alongside the session being recorded; stops on SIGINT or SIGTERM. Writes, into
the folder given, one file per TCP direction (the bytes in order) and one per
UDP datagram, named by their addresses and ports:
    tcp-<from>-<port>-to-<to>-<port>.bin, udp-<from>-<port>-to-<to>-<port>-<n>.bin
"""
import os
import signal
import socket
import struct
import sys

ETH_P_ALL = 0x0003
PACKET_OUTGOING = 4


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sniffer = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    sniffer.bind(("lo", 0))
    streams = {}  # (from, port, to, port) -> {offset from the first segment seen: payload}
    first = {}
    datagrams = {}
    running = [True]

    def stop(*_):
        running[0] = False

    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, stop)
    sniffer.settimeout(0.2)
    while running[0]:
        try:
            frame, where = sniffer.recvfrom(262144)
        except socket.timeout:
            continue
        except InterruptedError:
            continue
        if where[2] != PACKET_OUTGOING or len(frame) < 34 or frame[12:14] != b"\x08\x00":
            continue
        ip = frame[14:]
        header = (ip[0] & 0x0F) * 4
        total = struct.unpack("!H", ip[2:4])[0]
        proto, src, dst = ip[9], socket.inet_ntoa(ip[12:16]), socket.inet_ntoa(ip[16:20])
        body = ip[header:total]
        if proto == 6:
            sport, dport, seq = struct.unpack("!HHI", body[:8])
            offset = (body[12] >> 4) * 4
            payload = body[offset:]
            key = (src, sport, dst, dport)
            if payload:
                start = first.setdefault(key, seq)
                streams.setdefault(key, {})[(seq - start) & 0xFFFFFFFF] = payload
        elif proto == 17:
            sport, dport = struct.unpack("!HH", body[:4])
            key = (src, sport, dst, dport)
            datagrams.setdefault(key, []).append(body[8:])
    for key, segments in streams.items():
        data, expected = b"", None
        for seq in sorted(segments):
            payload = segments[seq]
            if expected is not None and seq < expected:
                payload = payload[expected - seq:]
            data += payload
            expected = seq + len(segments[seq])
        with open(os.path.join(out, "tcp-%s-%d-to-%s-%d.bin" % key), "wb") as f:
            f.write(data)
    for key, items in datagrams.items():
        for n, item in enumerate(items):
            with open(os.path.join(out, "udp-%s-%d-to-%s-%d-%d.bin" % (key + (n,))), "wb") as f:
                f.write(item)


if __name__ == "__main__":
    main()
