#!/usr/bin/env python3
"""Checks a release zip written by scripts/package.sh.

Usage: check_package.py ZIP EXE SOURCE_DIR

- the entries, in this order: Orvane.exe (the built one), 使用说明.txt, the
  administrative templates (PolicyDefinitions/Orvane.admx and its en-US and
  zh-CN .adml, as in SOURCE_DIR/policy), SHA256SUMS;
- the guide is UTF-8 with a byte-order mark and CR LF line ends only;
- SHA256SUMS holds the right sums of the others;
- the guide describes every message the dialog can show: each text of the
  table of texts (app/Texts.cpp) that the code passes to ShowMessage or that
  the status table (app/StatusText.cpp) gives, up to its first value and
  without its trailing blanks.
Prints each fault and exits with 1 when there is any.
"""

import glob
import hashlib
import os
import re
import sys
import zipfile

TEMPLATES = ["PolicyDefinitions/Orvane.admx", "PolicyDefinitions/en-US/Orvane.adml",
             "PolicyDefinitions/zh-CN/Orvane.adml"]


def table(source_dir):
    """The table of texts (app/Texts.cpp): each id's text up to its first value."""
    with open(os.path.join(source_dir, "app", "Texts.cpp"), encoding="utf-8") as f:
        code = f.read()
    texts = {}
    for row in re.finditer(r'\{TextId::(\w+),\s*((?:L"(?:[^"\\]|\\.)*"\s*)+)\}', code):
        text = "".join(re.findall(r'L"((?:[^"\\]|\\.)*)"', row.group(2))).replace("\\n", "\n")
        texts[row.group(1)] = text.split("{")[0]
    return texts


def messages(source_dir):
    texts = table(source_dir)
    ids = set()
    for path in glob.glob(os.path.join(source_dir, "app", "*.cpp")):
        with open(path, encoding="utf-8") as f:
            code = f.read()
        ids.update(re.findall(r'ShowMessage\(Text\(TextId::(\w+)', code))
        if os.path.basename(path) == "StatusText.cpp":
            ids.update(re.findall(r'return Text\(TextId::(\w+)\)', code))
    return sorted(texts[i].rstrip() for i in ids if texts.get(i, "").strip())


def main():
    zip_path, exe_path, source_dir = sys.argv[1:4]
    faults = []
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        if names != ["Orvane.exe", "使用说明.txt"] + TEMPLATES + ["SHA256SUMS"]:
            faults.append("entries %r" % names)
            return report(faults)
        exe = z.read("Orvane.exe")
        guide = z.read("使用说明.txt")
        templates = [(name, z.read(name)) for name in TEMPLATES]
        sums = z.read("SHA256SUMS").decode("utf-8")
    with open(exe_path, "rb") as f:
        if f.read() != exe:
            faults.append("Orvane.exe in the zip is not the built one")
    if not guide.startswith(b"\xef\xbb\xbf"):
        faults.append("the guide has no UTF-8 byte-order mark")
    if guide.count(b"\n") != guide.count(b"\r\n") or guide.count(b"\r") != guide.count(b"\r\n"):
        faults.append("the guide has line ends other than CR LF")
    for name, data in templates:
        with open(os.path.join(source_dir, "policy", name.split("/", 1)[1]), "rb") as f:
            if f.read() != data:
                faults.append("%s is not the one of policy/" % name)
    text = guide.decode("utf-8")
    want = "".join("%s  %s\n" % (hashlib.sha256(d).hexdigest(), n)
                   for n, d in [("Orvane.exe", exe), ("使用说明.txt", guide)] + templates)
    if sums != want:
        faults.append("SHA256SUMS is\n%s\nnot\n%s" % (sums, want))
    found = messages(source_dir)
    if len(found) < 10:
        faults.append("only %d messages found in app/" % len(found))
    for message in found:
        if message not in text:
            faults.append("the guide does not describe the message %r" % message)
    return report(faults)


def report(faults):
    for fault in faults:
        print("package: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
