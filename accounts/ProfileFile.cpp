#include "accounts/ProfileFile.h"

#include <windows.h>

#include <string>
#include <utility>

#include "accounts/ProfileBlank.h"
#include "win/ScopedOwner.h"

namespace {

// Values beyond this are cut; no file this tool writes comes near it.
const DWORD kMaxValueUnits = 1u << 24;

// GetPrivateProfileStringW into a buffer that grows until the text fits.
// `slack` is what the call leaves short of the buffer when it had to cut:
// 1 for a value, 2 for a list of names.
std::wstring ReadGrowing(const wchar_t* section, const wchar_t* key, const std::wstring& path, DWORD slack)
{
    std::wstring buffer;
    DWORD size = 260;
    for (;;) {
        buffer.assign(size, L'\0');
        DWORD got = GetPrivateProfileStringW(section, key, L"", &buffer[0], size, path.c_str());
        if (got + slack < size || size >= kMaxValueUnits) {
            buffer.resize(got < size ? got : size);
            return buffer;
        }
        size *= 2;
    }
}

}  // namespace

std::wstring ReadProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& path)
{
    return ReadGrowing(section.c_str(), key.c_str(), path, 1);
}

int ReadProfileNumber(const std::wstring& section, const std::wstring& key, const std::wstring& path)
{
    return static_cast<int>(GetPrivateProfileIntW(section.c_str(), key.c_str(), 0, path.c_str()));
}

std::vector<std::wstring> ReadProfileKeyNames(const std::wstring& section, const std::wstring& path)
{
    std::wstring list = ReadGrowing(section.c_str(), nullptr, path, 2);
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start < list.size()) {
        size_t stop = list.find(L'\0', start);
        if (stop == std::wstring::npos) stop = list.size();
        if (stop > start) names.push_back(list.substr(start, stop - start));
        start = stop + 1;
    }
    return names;
}

namespace {

wchar_t AsciiLower(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

std::wstring AsciiLowered(std::wstring text)
{
    for (wchar_t& c : text) c = AsciiLower(c);
    return text;
}

bool AllAscii(const std::wstring& text)
{
    for (wchar_t c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

bool HasOuterBlank(const std::wstring& text)
{
    return !text.empty() && (MayBeProfileBlank(text.front()) || MayBeProfileBlank(text.back()));
}

// GetPrivateProfileString drops the quotes around a value; whether a section's
// lines keep them is not something to rely on.
bool HasQuoteAtAnEnd(const std::wstring& text)
{
    return !text.empty() &&
           (text.front() == L'"' || text.front() == L'\'' || text.back() == L'"' || text.back() == L'\'');
}

// 1 to 9 decimal digits: a number every version of GetPrivateProfileInt reads
// the same way.
bool IsPlainNumber(const std::wstring& text)
{
    if (text.empty() || text.size() > 9) return false;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}

}  // namespace

ProfileSection::ProfileSection(std::wstring section, std::wstring path)
    : m_section(std::move(section)), m_path(std::move(path))
{
    // GetPrivateProfileSectionW returns the size less 2 when it had to cut.
    std::wstring buffer;
    DWORD size = 1024;
    DWORD got = 0;
    for (;;) {
        buffer.assign(size, L'\0');
        got = GetPrivateProfileSectionW(m_section.c_str(), &buffer[0], size, m_path.c_str());
        if (got + 2 < size) break;
        if (size >= kMaxValueUnits) return;  // too big to read whole: every key on its own
        size *= 2;
    }
    m_complete = true;
    buffer.resize(got);
    size_t start = 0;
    while (start < buffer.size()) {
        size_t stop = buffer.find(L'\0', start);
        if (stop == std::wstring::npos) stop = buffer.size();
        const std::wstring line = buffer.substr(start, stop - start);
        start = stop + 1;
        if (line.empty()) continue;
        Entry entry;
        const size_t equals = line.find(L'=');
        entry.name = line.substr(0, equals);
        if (equals != std::wstring::npos) {
            entry.value = line.substr(equals + 1);
            entry.hasValue = true;
        }
        if (!AllAscii(entry.name)) m_foldedLengths.push_back(entry.name.size());
        // A name with blanks at an end may be the same key once trimmed.
        std::wstring trimmed = entry.name;
        while (!trimmed.empty() && MayBeProfileBlank(trimmed.front())) trimmed.erase(0, 1);
        while (!trimmed.empty() && MayBeProfileBlank(trimmed.back())) trimmed.pop_back();
        m_first.emplace(AsciiLowered(trimmed), m_entries.size());
        m_entries.push_back(std::move(entry));
    }
}

const ProfileSection::Entry* ProfileSection::Find(const std::wstring& key) const
{
    if (!m_complete) return nullptr;
    for (size_t length : m_foldedLengths) {
        if (length == key.size()) return nullptr;
    }
    auto it = m_first.find(AsciiLowered(key));
    if (it == m_first.end()) return nullptr;
    const Entry& entry = m_entries[it->second];
    if (!entry.hasValue || HasOuterBlank(entry.name) || HasOuterBlank(entry.value) || HasQuoteAtAnEnd(entry.value)) {
        return nullptr;
    }
    return &entry;
}

std::wstring ProfileSection::Text(const std::wstring& key) const
{
    const Entry* entry = Find(key);
    return entry ? entry->value : ReadProfileText(m_section, key, m_path);
}

int ProfileSection::Number(const std::wstring& key) const
{
    const Entry* entry = Find(key);
    if (entry && IsPlainNumber(entry->value)) {
        int value = 0;
        for (wchar_t c : entry->value) value = value * 10 + (c - L'0');
        return value;
    }
    return ReadProfileNumber(m_section, key, m_path);
}

bool WriteProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                      const std::wstring& path)
{
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), path.c_str()) != FALSE;
}

bool ClearProfileSection(const std::wstring& section, const std::wstring& path)
{
    // An empty list of "key=value" strings: two terminating zeros.
    static const wchar_t kNoKeys[2] = {L'\0', L'\0'};
    return WritePrivateProfileSectionW(section.c_str(), kNoKeys, path.c_str()) != FALSE;
}

bool DeleteProfileKey(const std::wstring& section, const std::wstring& key, const std::wstring& path)
{
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, path.c_str()) != FALSE;
}

bool DeleteProfileSection(const std::wstring& section, const std::wstring& path)
{
    return WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, path.c_str()) != FALSE;
}

namespace {

// Whether the bytes begin with a byte-order mark (UTF-8, UTF-16LE or BE).
bool StartsWithBom(const std::string& bytes, size_t at)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    const size_t left = bytes.size() - at;
    if (left >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return true;
    return left >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
}

// An ANSI file whose first line that is not blank begins with the bytes of a
// byte-order mark: the profile functions drop the blank lines when they write
// it back, and from then on read it as Unicode text, so every key written
// before would be lost.
bool RewriteWouldLookUnicode(const std::string& bytes)
{
    size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string::npos && first > 0 && StartsWithBom(bytes, first);
}

// Makes the file's first line a comment, so that the line with the mark's
// bytes is no longer the first the profile functions write back. The file
// keeps its form and every key.
void PrependComment(HANDLE file, const std::string& bytes)
{
    const std::string text = ";" + bytes;
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void CreateUnicodeProfileFile(const std::wstring& path)
{
    CWin32Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return;  // cannot be opened now: the writes decide
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size)) return;
    if (size.QuadPart != 0) {
        // A file with content keeps its form, unless writing it would
        // turn it into one that no longer reads back (see above).
        if (size.QuadPart > (1 << 26)) return;
        std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        if (!ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr)) return;
        bytes.resize(got);
        if (!StartsWithBom(bytes, 0) && RewriteWouldLookUnicode(bytes)) PrependComment(file.Get(), bytes);
        return;
    }
    static const unsigned char kBom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file.Get(), kBom, sizeof kBom, &written, nullptr);
}

bool IsAnsiProfileFile(const std::wstring& path)
{
    CWin32Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    unsigned char head[2] = {};
    DWORD got = 0;
    if (!ReadFile(file.Get(), head, sizeof head, &got, nullptr)) return false;
    if (got == 0) return false;  // empty: the store writes it as UTF-16
    return !(got == 2 && head[0] == 0xFF && head[1] == 0xFE);
}
