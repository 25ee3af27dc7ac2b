#include "cleanup/ChangeRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "win/CodePage.h"
#include "win/ScopedOwner.h"

namespace {

const char kProfile[] = "profile ";
const char kRoot[] = "root ";
const char kAllUser[] = "all-user";
const char kPerUser[] = "per-user";

std::string GuidText(const GUID& g)
{
    char text[40] = {};
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool ReadGuid(const std::string& text, GUID& g)
{
    if (text.size() != 38) return false;
    unsigned long d1 = 0;
    unsigned d[10] = {};
    char end = 0;
    const int n = std::sscanf(text.c_str(), "{%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%c", &d1, &d[0], &d[1], &d[2],
                              &d[3], &d[4], &d[5], &d[6], &d[7], &d[8], &d[9], &end);
    if (n != 12 || end != '}') return false;
    g.Data1 = d1;
    g.Data2 = static_cast<unsigned short>(d[0]);
    g.Data3 = static_cast<unsigned short>(d[1]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<unsigned char>(d[2 + i]);
    return true;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A profile name may hold any character but a NUL: its "%", control
// characters and DEL become %XX so that it stays on its one line.
std::string EscapeName(const std::string& utf8)
{
    std::string out;
    for (unsigned char c : utf8) {
        if (c < 0x20 || c == 0x7F || c == '%') {
            char hex[4] = {};
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool UnescapeName(const std::string& text, std::string& utf8)
{
    utf8.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            utf8 += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const std::string hex = text.substr(i + 1, 2);
        if (!IsHexDigit(hex[0]) || !IsHexDigit(hex[1])) return false;
        utf8 += static_cast<char>(std::strtoul(hex.c_str(), nullptr, 16));
        i += 2;
    }
    return true;
}

bool IsThumbprint(const std::string& text)
{
    if (text.size() != 40) return false;
    for (char c : text)
        if (!IsHexDigit(c)) return false;
    return true;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool ReadProfileLine(const std::string& rest, RecordedProfile& profile)
{
    const size_t guidEnd = rest.find(' ');
    if (guidEnd == std::string::npos || !ReadGuid(rest.substr(0, guidEnd), profile.interfaceGuid)) return false;
    const size_t typeEnd = rest.find(' ', guidEnd + 1);
    if (typeEnd == std::string::npos) return false;
    const std::string type = rest.substr(guidEnd + 1, typeEnd - guidEnd - 1);
    if (type != kAllUser && type != kPerUser) return false;
    profile.perUser = type == kPerUser;
    std::string utf8;
    if (!UnescapeName(rest.substr(typeEnd + 1), utf8) || utf8.empty() || utf8.find('\0') != std::string::npos)
        return false;
    profile.name = Utf8ToWide(utf8);
    return !profile.name.empty();
}

bool SameProfile(const RecordedProfile& a, const RecordedProfile& b)
{
    return a.name == b.name && IsEqualGUID(a.interfaceGuid, b.interfaceGuid) && a.perUser == b.perUser;
}

void AddLine(const std::string& line, ChangeList& list)
{
    if (line.compare(0, sizeof kRoot - 1, kRoot) == 0) {
        const std::string thumbprint = line.substr(sizeof kRoot - 1);
        if (!IsThumbprint(thumbprint)) return;
        const std::wstring root = Utf8ToWide(Upper(thumbprint));
        for (const std::wstring& known : list.roots)
            if (known == root) return;
        list.roots.push_back(root);
        return;
    }
    RecordedProfile profile;
    if (line.compare(0, sizeof kProfile - 1, kProfile) != 0 || !ReadProfileLine(line.substr(sizeof kProfile - 1), profile))
        return;
    for (const RecordedProfile& known : list.profiles)
        if (SameProfile(known, profile)) return;
    list.profiles.push_back(profile);
}

bool WriteWhole(const std::wstring& path, const std::string& bytes, DWORD disposition, DWORD access)
{
    const CWin32Handle file(
        ::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    return ::FlushFileBuffers(file.Get()) && ok;
}

}  // namespace

std::string ProfileLine(const RecordedProfile& profile)
{
    return kProfile + GuidText(profile.interfaceGuid) + " " + (profile.perUser ? kPerUser : kAllUser) + " " +
           EscapeName(WideToUtf8(profile.name));
}

std::string RootLine(const std::wstring& thumbprint)
{
    return kRoot + Upper(WideToUtf8(thumbprint));
}

CChangeRecord::CChangeRecord(std::wstring path, std::shared_ptr<CDiagLog> log)
    : m_path(std::move(path)), m_log(std::move(log))
{
}

void CChangeRecord::ProfileAdded(const AddedProfile& profile)
{
    Append(ProfileLine({profile.name, profile.interfaceGuid, profile.perUser}));
}

void CChangeRecord::RootAdded(const std::wstring& thumbprint)
{
    Append(RootLine(thumbprint));
}

void CChangeRecord::Append(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (WriteWhole(m_path, line + "\r\n", OPEN_ALWAYS, FILE_APPEND_DATA)) return;
    const DWORD error = ::GetLastError();
    if (m_log) m_log->Write({L"无法记录本工具的更改\n", L"ChangeRecord " + m_path + L" 写入失败:" + std::to_wstring(error)});
}

ChangeList ReadChangeRecord(const std::wstring& path)
{
    ChangeList list;
    const CWin32Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    if (!file) return list;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        AddLine(line, list);
        start = end + 1;
    }
    return list;
}

bool ReplaceChangeRecord(const std::wstring& path, const ChangeList& list)
{
    if (list.Empty()) return ::DeleteFileW(path.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
    std::string bytes;
    for (const RecordedProfile& profile : list.profiles) bytes += ProfileLine(profile) + "\r\n";
    for (const std::wstring& root : list.roots) bytes += RootLine(root) + "\r\n";
    return WriteWhole(path, bytes, CREATE_ALWAYS, GENERIC_WRITE);
}
