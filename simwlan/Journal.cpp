#include "simwlan/Journal.h"

#include "simwlan/ScenarioParser.h"

namespace wlansim {

Journal::Journal()
{
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"WLANSIM_JOURNAL", path, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) return;
    m_file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

Journal::~Journal()
{
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
}

void Journal::Write(const std::wstring& line)
{
    std::string bytes = WideToUtf8(line) + "\n";
    m_text += bytes;
    if (m_file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

std::wstring Mask(const std::wstring& secret)
{
    return std::wstring(secret.size(), L'*');
}

}  // namespace wlansim
