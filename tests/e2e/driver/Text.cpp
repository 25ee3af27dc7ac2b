#include "Driver.h"

namespace e2e {

std::wstring NativePath(const std::wstring& path)
{
    if (path.empty() || path[0] != L'/') {
        return path;
    }
    std::wstring native = L"Z:" + path;
    for (wchar_t& c : native) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return native;
}

std::wstring Utf8ToWide(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string WideToUtf8(const std::wstring& text)
{
    if (text.empty()) {
        return std::string();
    }
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], n, nullptr, nullptr);
    return narrow;
}

bool WaitUntil(const std::function<bool()>& predicate, DWORD timeoutMs)
{
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        if (predicate()) {
            return true;
        }
        if (::GetTickCount64() - start >= timeoutMs) {
            return false;
        }
        ::Sleep(20);
    }
}

}  // namespace e2e
