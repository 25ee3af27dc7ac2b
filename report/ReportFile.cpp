#include "report/ReportFile.h"

#include <string>

#include "win/CodePage.h"
#include "win/ScopedOwner.h"

namespace {

// Larger logs are cut to their end: what happened last is what counts.
constexpr DWORD kMaxReadBytes = 4 * 1024 * 1024;

}  // namespace

DWORD WriteUtf8File(const std::wstring& path, const std::wstring& text)
{
    const std::string bytes = "\xEF\xBB\xBF" + WideToUtf8(text);
    CWin32Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return GetLastError();
    return written == bytes.size() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

DWORD ReadTextFile(const std::wstring& path, std::wstring& text)
{
    text.clear();
    CWin32Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) return GetLastError();
    LARGE_INTEGER start = {};
    if (size.QuadPart > kMaxReadBytes) start.QuadPart = (size.QuadPart - kMaxReadBytes) & ~1LL;
    if (!SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN)) return GetLastError();
    std::string bytes(static_cast<size_t>(size.QuadPart - start.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr))
        return GetLastError();
    bytes.resize(got);
    const bool utf16 = start.QuadPart > 0 || (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE');
    if (!utf16) {
        text = Utf8ToWide(bytes);
        return ERROR_SUCCESS;
    }
    const size_t skip = start.QuadPart > 0 ? 0 : 2;
    text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + skip), (bytes.size() - skip) / sizeof(wchar_t));
    return ERROR_SUCCESS;
}
