#!/usr/bin/python3
"""Reads a zip archive with Python's zipfile module and prints each member as JSON: its name, its sizes
as the directory gives them, whether its bytes inflate to that size with the recorded checksum, and its
last bytes in hex.

usage: read_zip.py FILE
"""
import json
import sys
import zipfile
import zlib


def main():
    members = []
    with zipfile.ZipFile(sys.argv[1]) as archive:
        for info in archive.infolist():
            crc, size, tail = 0, 0, b""
            with archive.open(info) as stream:  # raises on a checksum that does not match
                while chunk := stream.read(1 << 22):
                    crc = zlib.crc32(chunk, crc)
                    size += len(chunk)
                    tail = (tail + chunk)[-16:]
            members.append({"name": info.filename, "size": info.file_size, "packed": info.compress_size,
                            "read": size, "crc_ok": crc == info.CRC, "tail": tail.hex()})
    print(json.dumps(members))


main()
