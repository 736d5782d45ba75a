#!/usr/bin/env python3
"""The Windows release zip: make-windows-zip.py ZIP EXE LEESMIJ LICENSE.

Holds glimbortuvaks.exe, LEESMIJ.txt and LICENSE.txt (both texts with CRLF
line ends, as Notepad shows them best), in that order, each stamped with the
same fixed time and plain file attributes: two builds of the same sources
give the same bytes."""
import os
import sys
import zipfile

# The earliest time a zip can hold: no build's clock gets in.
STAMP = (1980, 1, 1, 0, 0, 0)


def crlf(path):
    with open(path, "rb") as f:
        text = f.read().replace(b"\r\n", b"\n")
    return text.replace(b"\n", b"\r\n")


def main(out, exe, leesmij, licence):
    with open(exe, "rb") as f:
        program = f.read()
    members = [
        ("glimbortuvaks.exe", program),
        ("LEESMIJ.txt", crlf(leesmij)),
        ("LICENSE.txt", crlf(licence)),
    ]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with zipfile.ZipFile(out, "w") as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix modes in the zip
            info.external_attr = 0x20  # the archive bit, as Windows sets it
            z.writestr(info, data, compresslevel=9)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
