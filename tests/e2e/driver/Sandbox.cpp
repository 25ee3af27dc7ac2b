#include "Driver.h"

#include <shellapi.h>

namespace e2e {

namespace {

std::wstring BinDir()
{
    return NativePath(Utf8ToWide(ORVANE_BIN_DIR));
}
std::wstring SimDir()
{
    return NativePath(Utf8ToWide(ORVANE_SIM_DIR));
}
std::wstring E2eDir()
{
    return NativePath(Utf8ToWide(ORVANE_E2E_DIR));
}

// Removes a folder tree (the double-zero-terminated list SHFileOperation wants).
void RemoveTree(const std::wstring& dir)
{
    std::wstring from = dir;
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

bool CopyInto(const std::wstring& from, const std::wstring& to)
{
    return ::CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

}  // namespace

std::wstring BuiltExePath()
{
    return BinDir() + L"\\Orvane.exe";
}

Sandbox::Sandbox(const std::wstring& name, const std::wstring& subfolder)
{
    static LONG counter = 0;
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    std::wstring base = temp;
    if (!base.empty() && base.back() == L'\\') {
        base.pop_back();
    }
    base += L"\\orvane-e2e";
    ::CreateDirectoryW(base.c_str(), nullptr);
    m_root = base + L"\\" + name + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
             std::to_wstring(::InterlockedIncrement(&counter));
    RemoveTree(m_root);
    ::CreateDirectoryW(m_root.c_str(), nullptr);
    m_dir = m_root;
    if (!subfolder.empty()) {
        m_dir += L"\\" + subfolder;
        ::CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    // An accidental "-d" in the path would open the tool's console in every test.
    const bool unexpectedSwitch =
        subfolder.find(L"-d") == std::wstring::npos && m_dir.find(L"-d") != std::wstring::npos;
    m_ready = !unexpectedSwitch && CopyInto(BinDir() + L"\\Orvane.exe", ExePath()) &&
              CopyInto(SimDir() + L"\\wlanapi.dll", PathOf(L"wlanapi.dll")) &&
              CopyInto(SimDir() + L"\\sensapi.dll", PathOf(L"sensapi.dll"));
}

Sandbox::~Sandbox()
{
    RemoveTree(m_root);
}

bool Sandbox::UseScenario(const std::wstring& fileName)
{
    return CopyInto(E2eDir() + L"\\scenarios\\" + fileName, ScenarioPath());
}

void Sandbox::SetEnvironment(const std::wstring& name, const std::wstring& value)
{
    for (auto& variable : m_environment) {
        if (_wcsicmp(variable.first.c_str(), name.c_str()) == 0) {
            variable.second = value;
            return;
        }
    }
    m_environment.emplace_back(name, value);
}

bool Sandbox::WriteScenario(const std::string& utf8Text)
{
    return WriteBytes(L"scenario.ini", utf8Text);
}

bool Sandbox::UseConfig(const std::wstring& fileName)
{
    return CopyInto(E2eDir() + L"\\fixtures\\" + fileName, PathOf(L"config.ini"));
}

bool Sandbox::WriteConfig(const std::wstring& text)
{
    std::string bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return WriteBytes(L"config.ini", bytes);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == bytes.size();
}

bool Sandbox::WriteBytes(const std::wstring& fileName, const std::string& bytes) const
{
    return WriteFileBytes(PathOf(fileName), bytes);
}

std::string ReadFileBytes(const std::wstring& path)
{
    // Shared access: the tool may still hold log.txt open.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::string();
    }
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    ::CloseHandle(file);
    return bytes;
}

std::string Sandbox::ReadBytes(const std::wstring& fileName) const
{
    return ReadFileBytes(PathOf(fileName));
}

bool Sandbox::Exists(const std::wstring& fileName) const
{
    return ::GetFileAttributesW(PathOf(fileName).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Sandbox::LogFile Sandbox::ReadLog() const
{
    LogFile log;
    log.exists = Exists(L"log.txt");
    std::string bytes = ReadBytes(L"log.txt");
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        log.hasBom = true;
        bytes.erase(0, 2);
    }
    log.text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    return log;
}

std::wstring Sandbox::ReadConfig() const
{
    const std::string bytes = ReadBytes(L"config.ini");
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
    }
    if (bytes.empty()) {
        return std::wstring();
    }
    const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

std::string Sandbox::ReadJournal() const
{
    return ReadBytes(L"journal.txt");
}

std::string Sandbox::JournalLeakLine() const
{
    const std::string journal = ReadJournal();
    const size_t at = journal.rfind("leaks ");
    if (at == std::string::npos) {
        return std::string();
    }
    const size_t end = journal.find_first_of("\r\n", at);
    return journal.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace e2e
