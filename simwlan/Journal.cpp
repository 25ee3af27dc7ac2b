#include "simwlan/Journal.h"

#include "simwlan/ScenarioParser.h"
#include "win/HexText.h"

#include <cwchar>

namespace wlansim {

Journal::Journal()
{
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableW(L"WLANSIM_JOURNAL", path, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) return;
    m_file.Reset(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void Journal::Write(const std::wstring& line)
{
    std::string bytes = WideToUtf8(line) + "\n";
    m_text += bytes;
    if (m_file.IsValid()) {
        DWORD written = 0;
        WriteFile(m_file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

std::wstring Mask(const std::wstring& secret)
{
    return std::wstring(secret.size(), L'*');
}

std::wstring Quote(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

std::wstring Num(DWORD v)
{
    return std::to_wstring(v);
}

std::wstring HandleText(const void* h)
{
    wchar_t buf[32];
    swprintf(buf, 32, L"%#llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(h)));
    return buf;
}

std::wstring Result(DWORD r)
{
    return L" -> " + Num(r);
}

std::wstring InterfaceText(const GUID* guid)
{
    return guid ? L" if=" + GuidText(*guid) : std::wstring(L" if=null");
}

std::wstring SsidText(const std::string& bytes)
{
    return L"ssid=" + Quote(Utf8ToWide(bytes)) + L" ssid_hex=" + HexText(bytes);
}

}  // namespace wlansim
