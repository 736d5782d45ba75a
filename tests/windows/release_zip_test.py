#!/usr/bin/env python3
"""The Windows release zip as a player gets it:
release_zip_test.py ZIP VERSION WINE GLIM_EXE_RESOURCES

- it holds glimbortuvaks.exe, LEESMIJ.txt and LICENSE.txt, nothing else;
- both texts have CRLF line ends only, LICENSE.txt is the project's licence
  and LEESMIJ.txt names the version;
- the program needs no DLL but Windows' own (nothing of the compiler's or
  SDL's to put beside it);
- Windows reads the project's version, an icon and the per-monitor DPI
  awareness from the program's resources."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

FAILURES = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        FAILURES.append(what)


# DLLs every Windows 10 and 11 has (the API set of WaitOnAddress is Windows'
# own since Windows 8).
SYSTEM_DLLS = {
    "advapi32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
    "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll", "version.dll", "winmm.dll",
    "api-ms-win-core-synch-l1-2-0.dll",
}


def main(zip_path, version, wine, resources_tool):
    licence = os.path.join(os.path.dirname(__file__), "..", "..", "LICENSE")
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        check(names == ["glimbortuvaks.exe", "LEESMIJ.txt", "LICENSE.txt"],
              f"the zip's files: {names}")
        texts = {n: z.read(n) for n in ("LEESMIJ.txt", "LICENSE.txt") if n in names}
        program = z.read("glimbortuvaks.exe") if "glimbortuvaks.exe" in names else b""
    for name, data in texts.items():
        lone = len(re.findall(rb"(?<!\r)\n", data))
        check(lone == 0 and data.endswith(b"\r\n"), f"{name}: CRLF line ends ({lone} bare LF)")
    with open(licence, "rb") as f:
        check(texts.get("LICENSE.txt") == f.read().replace(b"\n", b"\r\n"),
              "LICENSE.txt is the project's licence")
    check(f"Glimbortuvaks {version} voor Windows".encode() in texts.get("LEESMIJ.txt", b""),
          "LEESMIJ.txt names the version")
    check(program[:2] == b"MZ", "glimbortuvaks.exe is a Windows program")

    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "glimbortuvaks.exe")
        with open(exe, "wb") as f:
            f.write(program)
        objdump = shutil.which("x86_64-w64-mingw32-objdump")
        if objdump:
            dump = subprocess.run([objdump, "-p", exe], capture_output=True, text=True).stdout
            dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", dump)}
            check(bool(dlls) and dlls <= SYSTEM_DLLS,
                  f"only Windows' own DLLs: {sorted(dlls - SYSTEM_DLLS) or 'yes'}")
        run = subprocess.run([wine, resources_tool, exe], capture_output=True, text=True,
                             timeout=120)
        lines = dict(line.split(" ", 1) for line in run.stdout.splitlines() if " " in line)
        check(run.returncode == 0, f"the resources read (status {run.returncode}, {run.stderr.strip()})")
        check(lines.get("version") == version + ".0", f"file version {lines.get('version')}")
        for key in ("FileVersion", "ProductVersion"):
            check(lines.get(key) == version, f"{key} {lines.get(key)}, want {version}")
        check(int(lines.get("icons", "0")) >= 1, f"icons: {lines.get('icons')}")
        check("PerMonitorV2" in lines.get("manifest", ""), f"DPI awareness: {lines.get('manifest')}")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
