#!/usr/bin/env python3
"""Writes the release zip of Orvane: Orvane.exe, the user guide, the
administrative templates and SHA256SUMS.

Usage: release_zip.py EXE GUIDE POLICY_DIR OUTPUT.zip EPOCH [INSTITUTION.eap-config]

INSTITUTION, when given, goes in as it is under its own file name, after the
guide, so the program finds it beside itself. The templates of POLICY_DIR
follow under PolicyDefinitions/, laid out as the central store wants them.
SHA256SUMS lists every other entry.

GUIDE is the user guide as kept in the source tree (UTF-8, LF line ends); it
goes into the zip as 使用说明.txt in the form Notepad on every Windows
version reads right: UTF-8 with a byte-order mark and CR LF line ends.

The zip is the same byte for byte for the same inputs: entries in a fixed
order, each dated EPOCH (the commit's time, in UTC, at the zip format's
two-second steps), fixed attributes and compression.
"""

import hashlib
import os
import sys
import time
import zipfile

GUIDE_NAME = "使用说明.txt"
POLICY_FILES = ("Orvane.admx", "en-US/Orvane.adml", "zh-CN/Orvane.adml")


def zip_date(epoch):
    # The zip format counts from 1980 and stores even seconds only.
    t = time.gmtime(max(int(epoch), 315532800))
    return (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec - t.tm_sec % 2)


def guide_bytes(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    return b"\xef\xbb\xbf" + text.encode("utf-8")


def main():
    if len(sys.argv) not in (6, 7):
        sys.exit(__doc__)
    exe_path, guide_path, policy_dir, out_path, epoch = sys.argv[1:6]
    with open(exe_path, "rb") as f:
        exe = f.read()
    guide = guide_bytes(guide_path)
    files = [("Orvane.exe", exe), (GUIDE_NAME, guide)]
    if len(sys.argv) == 7:
        with open(sys.argv[6], "rb") as f:
            files.append((os.path.basename(sys.argv[6]), f.read()))
    for name in POLICY_FILES:
        with open(os.path.join(policy_dir, name), "rb") as f:
            files.append(("PolicyDefinitions/" + name, f.read()))
    sums = "".join(
        "%s  %s\n" % (hashlib.sha256(data).hexdigest(), name)
        for name, data in files
    ).encode("utf-8")

    date = zip_date(epoch)
    with zipfile.ZipFile(out_path, "w") as z:
        for name, data in files + [("SHA256SUMS", sums)]:
            info = zipfile.ZipInfo(name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS / Windows attributes
            info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            z.writestr(info, data, compresslevel=9)


if __name__ == "__main__":
    main()
