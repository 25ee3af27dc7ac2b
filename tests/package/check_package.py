#!/usr/bin/env python3
"""Checks a release zip written by scripts/package.sh.

Usage: check_package.py ZIP EXE SOURCE_DIR

- the entries, in this order: Orvane.exe (the built one), 使用说明.txt,
  Guide.txt, the administrative templates (PolicyDefinitions/Orvane.admx and
  its en-US and zh-CN .adml, as in SOURCE_DIR/policy), SHA256SUMS;
- each guide is UTF-8 with a byte-order mark and CR LF line ends only;
- SHA256SUMS holds the right sums of the others;
- each guide describes every message the dialog can show in its language
  (使用说明.txt the Chinese, Guide.txt the English): each text of the table
  of texts (app/Texts.cpp) that the code passes to ShowMessage or that the
  outcomes' texts (app/OutcomeMessage.cpp) give, up to its first value and without
  its trailing blanks.
Prints each fault and exits with 1 when there is any.
"""

import glob
import hashlib
import os
import re
import sys
import zipfile

# Each guide with its column of the table of texts.
GUIDES = (("使用说明.txt", 0), ("Guide.txt", 1))
TEMPLATES = ["PolicyDefinitions/Orvane.admx", "PolicyDefinitions/en-US/Orvane.adml",
             "PolicyDefinitions/zh-CN/Orvane.adml"]
STRING = r'L"(?:[^"\\]|\\.)*"'


def joined(strings):
    text = "".join(re.findall(r'L"((?:[^"\\]|\\.)*)"', strings))
    return text.replace("\\n", "\n").replace('\\"', '"')


def table(source_dir):
    """The table of texts (app/Texts.cpp): each id's Chinese and English text
    up to its first value."""
    with open(os.path.join(source_dir, "app", "Texts.cpp"), encoding="utf-8") as f:
        code = f.read()
    texts = {}
    pattern = r'\{TextId::(\w+),\s*((?:%s\s*)+),\s*((?:%s\s*)+)\}' % (STRING, STRING)
    for row in re.finditer(pattern, code):
        texts[row.group(1)] = tuple(joined(row.group(n)).split("{")[0] for n in (2, 3))
    return texts


def messages(source_dir, column):
    texts = table(source_dir)
    ids = set()
    for path in glob.glob(os.path.join(source_dir, "app", "*.cpp")):
        with open(path, encoding="utf-8") as f:
            code = f.read()
        ids.update(re.findall(r'ShowMessage\(Text\(TextId::(\w+)', code))
        if os.path.basename(path) == "OutcomeMessage.cpp":
            # The outcomes' texts: the table of kinds and the texts built there.
            ids.update(re.findall(r'return (?:Text\()?TextId::(\w+)', code))
    return sorted(texts[i][column].rstrip() for i in ids if i in texts and texts[i][column].strip())


def check_guide(name, guide, found, faults):
    if not guide.startswith(b"\xef\xbb\xbf"):
        faults.append("%s has no UTF-8 byte-order mark" % name)
    if guide.count(b"\n") != guide.count(b"\r\n") or guide.count(b"\r") != guide.count(b"\r\n"):
        faults.append("%s has line ends other than CR LF" % name)
    text = guide.decode("utf-8")
    if len(found) < 10:
        faults.append("only %d messages found in app/" % len(found))
    for message in found:
        if message not in text:
            faults.append("%s does not describe the message %r" % (name, message))


def main():
    zip_path, exe_path, source_dir = sys.argv[1:4]
    faults = []
    with zipfile.ZipFile(zip_path) as z:
        names = z.namelist()
        if names != ["Orvane.exe"] + [g for g, _ in GUIDES] + TEMPLATES + ["SHA256SUMS"]:
            faults.append("entries %r" % names)
            return report(faults)
        exe = z.read("Orvane.exe")
        guides = [(g, z.read(g)) for g, _ in GUIDES]
        templates = [(name, z.read(name)) for name in TEMPLATES]
        sums = z.read("SHA256SUMS").decode("utf-8")
    with open(exe_path, "rb") as f:
        if f.read() != exe:
            faults.append("Orvane.exe in the zip is not the built one")
    for name, data in templates:
        with open(os.path.join(source_dir, "policy", name.split("/", 1)[1]), "rb") as f:
            if f.read() != data:
                faults.append("%s is not the one of policy/" % name)
    want = "".join("%s  %s\n" % (hashlib.sha256(d).hexdigest(), n)
                   for n, d in [("Orvane.exe", exe)] + guides + templates)
    if sums != want:
        faults.append("SHA256SUMS is\n%s\nnot\n%s" % (sums, want))
    for (name, data), (_, column) in zip(guides, GUIDES):
        check_guide(name, data, messages(source_dir, column), faults)
    return report(faults)


def report(faults):
    for fault in faults:
        print("package: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
