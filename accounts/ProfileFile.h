#pragma once

#include <map>
#include <string>
#include <vector>

// Thin wrappers over the Windows profile (INI) functions for one file path.
// Section and key names match without regard to letter case.

// The whole value, however long; empty when the file, section or key is missing.
std::wstring ReadProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& path);

// The value as a decimal integer; 0 when missing or not a number.
int ReadProfileNumber(const std::wstring& section, const std::wstring& key, const std::wstring& path);

// The key names of a section, in file order.
std::vector<std::wstring> ReadProfileKeyNames(const std::wstring& section, const std::wstring& path);

// One section read in one call (GetPrivateProfileSection), answering lookups
// exactly as ReadProfileText and ReadProfileNumber on the same file would.
// Where the lines alone cannot settle the answer the same way on every
// version of the profile functions (a key the section lacks, which a later
// section of the same name might hold; a key line without "="; a value in
// quotes or with blanks at either end; a key name with letters outside ASCII
// that case rules might match; a number that is not plain digits), that one
// key is read by itself. Files this tool writes never need that.
class ProfileSection {
public:
    ProfileSection(std::wstring section, std::wstring path);

    std::wstring Text(const std::wstring& key) const;
    int Number(const std::wstring& key) const;

private:
    struct Entry {
        std::wstring name;
        std::wstring value;
        bool hasValue = false;
    };
    // The entry the key names, or null when only a read of its own can tell.
    const Entry* Find(const std::wstring& key) const;

    std::wstring m_section;
    std::wstring m_path;
    bool m_complete = false;
    std::vector<Entry> m_entries;
    // First entry of each name, the name in ASCII lower case.
    std::map<std::wstring, size_t> m_first;
    // Lengths of names with units outside ASCII.
    std::vector<size_t> m_foldedLengths;
};

bool WriteProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                      const std::wstring& path);

// Leaves the section present and without any key.
bool ClearProfileSection(const std::wstring& section, const std::wstring& path);

// Takes the key, or the whole section with its header, out of the file.
bool DeleteProfileKey(const std::wstring& section, const std::wstring& key, const std::wstring& path);
bool DeleteProfileSection(const std::wstring& section, const std::wstring& path);

// Makes a missing or empty file empty UTF-16LE text (byte-order mark only), so
// that the profile functions keep writing it as UTF-16 and names in any
// script survive. A file with content is left as it is, except an ANSI file
// that the profile functions would write back in a form they then read as
// Unicode (its first non-blank line begins with a byte-order mark's bytes):
// that one gets a comment line in front, so it stays an ANSI file.
void CreateUnicodeProfileFile(const std::wstring& path);

// Whether an existing file is kept in the ANSI code page (no UTF-16 byte-order
// mark). A missing file is not: the store creates it as UTF-16.
bool IsAnsiProfileFile(const std::wstring& path);
