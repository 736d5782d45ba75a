#!/usr/bin/env python3
"""Prints the address of the Debian archive that apt already uses for
bookworm's main packages (from sources.list or a deb822 .sources file)."""
import glob
import re
import sys


def one_line_entries(text):
    for line in text.splitlines():
        m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
        if m:
            yield m.group(2), m.group(3).split(), m.group(4).split()


def deb822_entries(text):
    for stanza in re.split(r"\n\s*\n", text):
        fields = {}
        for line in stanza.splitlines():
            m = re.match(r"([A-Za-z-]+):\s*(.*)", line)
            if m:
                fields[m.group(1).lower()] = m.group(2)
        if "deb" not in fields.get("types", "").split():
            continue
        if fields.get("enabled", "yes").lower() == "no":
            continue
        for uri in fields.get("uris", "").split():
            yield uri, fields.get("suites", "").split(), fields.get("components", "").split()


def main():
    entries = []
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        try:
            with open(path, encoding="utf-8") as f:
                entries += one_line_entries(f.read())
        except FileNotFoundError:
            pass
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path, encoding="utf-8") as f:
            entries += deb822_entries(f.read())
    for uri, suites, components in entries:
        if "bookworm" in suites and "main" in components:
            print(uri)
            return 0
    print("no Debian archive for bookworm main in apt's sources", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
