#include "win/CodePage.h"

namespace codepage_detail {

int ToBytes(UINT codePage, DWORD flags, const wchar_t* text, int length, char* out, int capacity)
{
    return ::WideCharToMultiByte(codePage, flags, text, length, out, capacity, nullptr, nullptr);
}

int ToWide(UINT codePage, DWORD flags, const char* bytes, int length, wchar_t* out, int capacity)
{
    return ::MultiByteToWideChar(codePage, flags, bytes, length, out, capacity);
}

}  // namespace codepage_detail

std::string WideToCodePage(UINT codePage, const std::wstring& text, DWORD flags)
{
    std::string bytes;
    WideToCodePage(codePage, text.data(), text.size(), bytes, flags);
    return bytes;
}

std::wstring CodePageToWide(UINT codePage, const std::string& bytes, DWORD flags)
{
    std::wstring text;
    CodePageToWide(codePage, bytes.data(), bytes.size(), text, flags);
    return text;
}
