#!/usr/bin/env python3
"""Checks the tables of the MSI packages made by make_msi_packages.sh.

Usage: check_msi_tables.py DIR SOURCE_DIR

DIR holds the packages and `versions` ("<version> <newer version>"). For each
package, read back with msiinfo:
- Property: the UpgradeCode every version shares, the version, per machine;
- Directory, File, Component: exactly the files of the package, each in its
  folder under ProgramFiles64Folder\\Orvane and of the size given, in 64-bit
  components;
- Shortcut: one, in the Start menu's Programs folder, to the program's
  component, started in the install folder;
- Upgrade, LaunchCondition, InstallExecuteSequence: older versions found and
  removed, a newer one found and refused;
- summary information: a 64-bit package, its own package code;
and across them: one ProductCode per version, a package code per package.
Prints each fault and exits with 1 when there is any.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import release_zip  # noqa: E402

UPGRADE_CODE = "{6B0C3E1A-58F2-4D7B-9C41-2A7E5D93F0B8}"
INSTALL = "ProgramFiles64Folder/Orvane"
COMPONENT_64BIT = 256
UPGRADE_ONLY_DETECT = 2
UPGRADE_MIN_INCLUSIVE = 256
UPGRADE_MAX_INCLUSIVE = 512

faults = []


def fault(package, text):
    faults.append("%s: %s" % (package, text))


def table(msi, name):
    # msiinfo writes a table's binary streams as files into the folder it runs in.
    with tempfile.TemporaryDirectory() as scratch:
        out = subprocess.run(["msiinfo", "export", os.path.abspath(msi), name], check=True,
                             capture_output=True, cwd=scratch).stdout
    lines = out.decode("utf-8").splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def long_name(field):
    return field.split("|")[-1]


def folders(msi):
    rows = {row["Directory"]: row for row in table(msi, "Directory")}

    def path(key):
        row = rows[key]
        if not row["Directory_Parent"]:
            return ""
        parent = path(row["Directory_Parent"])
        name = long_name(row["DefaultDir"].split(":")[-1])
        if parent == "":
            return key  # a standard folder, named by its key
        return parent if name == "." else parent + "/" + name

    return {key: path(key) for key in rows}


def summary(msi):
    out = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True).stdout.decode("utf-8")
    return dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)


def check(msi, version, files):
    """files: {path under INSTALL: size}. Returns (ProductCode, package code)."""
    package = os.path.basename(msi)
    props = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    for name, want in (("UpgradeCode", UPGRADE_CODE), ("ProductVersion", version),
                       ("ProductName", "Orvane"), ("ALLUSERS", "1")):
        if props.get(name) != want:
            fault(package, "%s is %r, not %r" % (name, props.get(name), want))
    # Settings > Apps shows this to whoever removes the package: each user's
    # profiles and roots go only with that user's clean-up.
    if "/cleanup" not in props.get("ARPCOMMENTS", ""):
        fault(package, "the description does not tell to run Orvane.exe /cleanup per user: %r"
              % props.get("ARPCOMMENTS"))
    icons = [row["Name"] for row in table(msi, "Icon")]
    if props.get("ARPPRODUCTICON") not in icons:
        fault(package, "Settings shows no icon: ARPPRODUCTICON %r" % props.get("ARPPRODUCTICON"))

    where = folders(msi)
    components = {row["Component"]: row for row in table(msi, "Component")}
    installed = {}
    program_component = None
    for row in table(msi, "File"):
        component = components[row["Component_"]]
        path = where[component["Directory_"]] + "/" + long_name(row["FileName"])
        installed[path] = int(row["FileSize"])
        if not int(component["Attributes"]) & COMPONENT_64BIT:
            fault(package, "%s is in a 32-bit component" % path)
        if path == INSTALL + "/Orvane.exe":
            program_component = row["Component_"]
    want = {INSTALL + "/" + name: size for name, size in files.items()}
    if installed != want:
        fault(package, "installs %r, not %r" % (sorted(installed.items()), sorted(want.items())))

    shortcuts = table(msi, "Shortcut")
    if len(shortcuts) != 1:
        fault(package, "%d shortcuts" % len(shortcuts))
    for row in shortcuts:
        got = (row["Directory_"], long_name(row["Name"]), row["Component_"], where.get(row["WkDir"]))
        if got != ("ProgramMenuFolder", "Orvane", program_component, INSTALL):
            fault(package, "shortcut %r" % (got,))

    upgrade = [row for row in table(msi, "Upgrade") if row["UpgradeCode"] == UPGRADE_CODE]
    older = [row for row in upgrade if row["VersionMax"] == version and not row["VersionMin"]
             and not int(row["Attributes"]) & (UPGRADE_ONLY_DETECT | UPGRADE_MAX_INCLUSIVE)]
    newer = [row for row in upgrade if row["VersionMin"] == version and not row["VersionMax"]
             and int(row["Attributes"]) & UPGRADE_ONLY_DETECT and not int(row["Attributes"]) & UPGRADE_MIN_INCLUSIVE]
    if len(upgrade) != 2 or len(older) != 1 or len(newer) != 1:
        fault(package, "upgrade rows %r" % upgrade)
    else:
        conditions = [row["Condition"] for row in table(msi, "LaunchCondition")]
        if "NOT " + newer[0]["ActionProperty"] not in conditions:
            fault(package, "a newer version does not stop the install: %r" % conditions)
        if older[0]["ActionProperty"] not in props.get("SecureCustomProperties", "").split(";"):
            fault(package, "%s is not a secure property" % older[0]["ActionProperty"])
    actions = [row["Action"] for row in table(msi, "InstallExecuteSequence")]
    for action in ("FindRelatedProducts", "RemoveExistingProducts", "RegisterProduct", "PublishProduct"):
        if action not in actions:
            fault(package, "no %s" % action)

    info = summary(msi)
    if not info.get("Template", "").startswith("x64;"):
        fault(package, "not a 64-bit package: template %r" % info.get("Template"))
    return props.get("ProductCode"), info.get("Revision number (UUID)")


def main():
    out, source = sys.argv[1:3]
    with open(os.path.join(out, "versions")) as f:
        version, newer = f.read().split()
    guide = len(release_zip.guide_bytes(os.path.join(source, "docs", "user-guide.txt")))
    templates = {"PolicyDefinitions/" + name: os.path.getsize(os.path.join(source, "policy", name))
                 for name in release_zip.POLICY_FILES}
    institution = os.path.join(source, "tests", "fixtures", "eap-config", "good.eap-config")

    def files(exe):
        return dict(templates, **{"Orvane.exe": os.path.getsize(exe), "UserGuide.txt": guide})

    plain = check(os.path.join(out, "Orvane-%s-win64.msi" % version), version,
                  files(os.path.join(out, "Orvane.exe")))
    with_file = check(os.path.join(out, "Orvane-%s-good-win64.msi" % version), version,
                      dict(files(os.path.join(out, "Orvane.exe")),
                           **{"good.eap-config": os.path.getsize(institution)}))
    later = check(os.path.join(out, "Orvane-%s-win64.msi" % newer), newer,
                  files(os.path.join(out, "newer", "Orvane.exe")))
    if plain[0] != with_file[0] or plain[0] == later[0]:
        faults.append("ProductCodes %s %s %s: not one per version" % (plain[0], with_file[0], later[0]))
    if len({plain[1], with_file[1], later[1]}) != 3:
        faults.append("package codes %s %s %s: not one per package" % (plain[1], with_file[1], later[1]))
    for line in faults:
        print("msi: " + line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
