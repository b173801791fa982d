#!/usr/bin/env python3
"""The Windows download as a Windows user unpacks it: the program, a
README for Windows in English and Turkish, the help and the whole manual
as plain text in both languages, and the licence; every text readable in
Notepad (UTF-8, CR LF, no terminal escapes) and none of the Linux README.

Usage: zip_test.py ZIP
"""

import sys
import zipfile

TEXTS = {  # name: what it starts with, what it holds
    "README.txt": ("Zelvo's Encoder for Windows", "0xC000013A"),
    "BENIOKU.txt": ("Windows için Zelvo's Encoder", "DEĞİLDİR"),
    "HELP.txt": ("Usage: zelvo-encode", "  -h, --help, /?"),
    "YARDIM.txt": ("Kullanım: zelvo-encode", "0xC000013A"),
    "MANUAL.txt": ("ZELVO-ENCODE(1)", "WINDOWS NOTES"),
    "KILAVUZ.txt": ("ZELVO-ENCODE(1)", "WINDOWS NOTLARI"),
    "LICENSE.txt": ("", "Zelvo"),
}


def main():
    failures = []
    with zipfile.ZipFile(sys.argv[1]) as download:
        names = {name.split("/", 1)[1]: name for name in download.namelist() if not name.endswith("/")}
        expected = set(TEXTS) | {"zelvo-encode.exe", "zelvo-encoder.exe"}
        if set(names) != expected:
            failures.append(f"the zip holds {sorted(names)}, not {sorted(expected)}")
        for name, (start, held) in TEXTS.items():
            if name not in names:
                continue
            data = download.read(names[name])
            text = data.decode("utf-8")
            if data.replace(b"\r\n", b"").count(b"\n") or b"\r\r" in data:
                failures.append(f"{name}: a line not ended with CR LF")
            if any(c in text for c in "\x1b\b"):
                failures.append(f"{name}: terminal escapes or overstrikes")
            if not text.lstrip().startswith(start):
                failures.append(f"{name}: does not start with {start!r}: {text[:80]!r}")
            if held not in text:
                failures.append(f"{name}: no {held!r}")
        help_text = download.read(names["HELP.txt"]).decode() if "HELP.txt" in names else ""
        if "128 + N" in help_text:
            failures.append("HELP.txt: the Linux exit statuses")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
