#!/usr/bin/env python3
"""Writes the Windows Installer package of Orvane with wixl (installer/Orvane.wxs).

Usage: release_msi.py EXE GUIDE POLICY_DIR OUTPUT.msi EPOCH VERSION [INSTITUTION.eap-config]

Installs Orvane.exe, the user guide (UserGuide.txt, in the form the zip holds
it), POLICY_DIR's administrative templates under PolicyDefinitions\\ and,
when given, INSTITUTION under its own name beside Orvane.exe.

The package is the same byte for byte for the same inputs. wixl itself
writes a random package code and the time of the run into the summary
information, and the files' own times into the cabinet; so every staged file
is dated EPOCH, the ProductCode is a name-based UUID of the version (one
product per version), and once wixl is done the package code becomes a
name-based UUID of the version and every installed byte, and both summary
times become EPOCH.
"""

import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import uuid

import release_zip

NAMESPACE = uuid.UUID("0c5b8f6e-3d2a-4f71-9e84-6a1d27c0b953")
GUIDE_NAME = "UserGuide.txt"
WXS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "installer", "Orvane.wxs")


def staged_files(exe, guide, policy_dir, institution):
    """(name in the install folder, bytes) of every installed file."""
    with open(exe, "rb") as f:
        files = [("Orvane.exe", f.read()), (GUIDE_NAME, release_zip.guide_bytes(guide))]
    for name in release_zip.POLICY_FILES:
        with open(os.path.join(policy_dir, name), "rb") as f:
            files.append(("PolicyDefinitions/" + name, f.read()))
    if institution:
        with open(institution, "rb") as f:
            files.append((os.path.basename(institution), f.read()))
    return files


def package_code(version, files):
    digest = hashlib.sha256(version.encode("utf-8"))
    for name, data in files:
        digest.update(b"\0%s\0%d\0" % (name.encode("utf-8"), len(data)))
        digest.update(data)
    return uuid.uuid5(NAMESPACE, "package " + digest.hexdigest())


class CompoundFile:
    """Just enough of the compound file format to rewrite a small stream in place."""

    def __init__(self, data):
        self.data = data
        if data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
            raise ValueError("not a compound file")
        self.sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini = 1 << struct.unpack_from("<H", data, 0x20)[0]
        fat_count, first_dir = struct.unpack_from("<II", data, 0x2C)
        self.cutoff, first_minifat = struct.unpack_from("<II", data, 0x38)
        first_difat, difat_count = struct.unpack_from("<II", data, 0x44)
        fat_sectors = list(struct.unpack_from("<109I", data, 0x4C))
        per = self.sector // 4
        for _ in range(difat_count):
            entries = struct.unpack_from("<%dI" % per, data, self.offset(first_difat))
            fat_sectors += entries[:-1]
            first_difat = entries[-1]
        self.fat = []
        for s in fat_sectors[:fat_count]:
            self.fat += struct.unpack_from("<%dI" % per, data, self.offset(s))
        self.minifat = []
        for s in self.chain(first_minifat):
            self.minifat += struct.unpack_from("<%dI" % per, data, self.offset(s))
        self.entries = []
        for s in self.chain(first_dir):
            for i in range(self.sector // 128):
                self.entries.append(data[self.offset(s) + i * 128:self.offset(s) + (i + 1) * 128])
        root = self.entries[0]
        self.ministream = [self.offset(s) for s in self.chain(struct.unpack_from("<I", root, 116)[0])]

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, start):
        sectors = []
        while start < 0xFFFFFFFA:
            sectors.append(start)
            start = self.fat[start]
            if len(sectors) > len(self.fat):
                raise ValueError("a sector chain loops")
        return sectors

    def stream_ranges(self, name):
        """(file offset, length) of each piece of the named stream."""
        for entry in self.entries:
            length = struct.unpack_from("<H", entry, 64)[0]
            if length < 2 or entry[:length - 2].decode("utf-16-le") != name:
                continue
            start, size = struct.unpack_from("<IQ", entry, 116)
            size &= 0xFFFFFFFF
            if size >= self.cutoff:
                pieces = [(self.offset(s), self.sector) for s in self.chain(start)]
            else:
                pieces = []
                while start < 0xFFFFFFFA:
                    at = start * self.mini
                    pieces.append((self.ministream[at // self.sector] + at % self.sector, self.mini))
                    start = self.minifat[start]
            ranges, left = [], size
            for at, n in pieces:
                ranges.append((at, min(n, left)))
                left -= ranges[-1][1]
            return ranges
        raise ValueError("no stream %r" % name)


PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 30, 64


def fix_summary(path, code, epoch):
    """Sets the package code and both times of the summary information."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    ranges = CompoundFile(bytes(data)).stream_ranges("\x05SummaryInformation")
    stream = bytearray(b"".join(bytes(data[at:at + n]) for at, n in ranges))
    section = struct.unpack_from("<I", stream, 44)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    filetime = (int(epoch) + 11644473600) * 10000000
    text = ("{%s}" % str(code).upper()).encode("ascii") + b"\0"
    done = set()
    for i in range(count):
        pid, at = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        at += section
        kind = struct.unpack_from("<I", stream, at)[0]
        if pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM) and kind == VT_FILETIME:
            struct.pack_into("<Q", stream, at + 4, filetime)
            done.add(pid)
        elif pid == PID_REVNUMBER and kind == VT_LPSTR:
            if struct.unpack_from("<I", stream, at + 4)[0] != len(text):
                raise ValueError("the package code is not a braced UUID")
            stream[at + 8:at + 8 + len(text)] = text
            done.add(pid)
    if done != {PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM}:
        raise ValueError("the summary information lacks the package code or a time")
    pos = 0
    for at, n in ranges:
        data[at:at + n] = stream[pos:pos + n]
        pos += n
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) not in (7, 8):
        sys.exit(__doc__)
    exe, guide, policy_dir, out, epoch, version = sys.argv[1:7]
    institution = sys.argv[7] if len(sys.argv) == 8 else ""
    files = staged_files(exe, guide, policy_dir, institution)
    stage = tempfile.mkdtemp(prefix="orvane-msi.")
    try:
        for name, data in files:
            path = os.path.join(stage, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.utime(path, (int(epoch), int(epoch)))
        product = uuid.uuid5(NAMESPACE, "product " + version)
        # wixl finds the files relative to the folder it runs in.
        subprocess.run(["wixl", "-a", "x64", "-o", os.path.abspath(out),
                        "-D", "Version=" + version, "-D", "ProductCode=" + str(product).upper(),
                        "-D", "Institution=" + os.path.basename(institution), os.path.abspath(WXS)],
                       cwd=stage, check=True)
    finally:
        shutil.rmtree(stage)
    fix_summary(out, package_code(version, files), epoch)


if __name__ == "__main__":
    main()
