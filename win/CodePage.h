#pragma once

// Conversions between UTF-16 and a code page (UTF-8, the system's ANSI code
// page, the thread's, or a fixed one such as 936). `flags` go to the system
// call as they are (MB_ERR_INVALID_CHARS, WC_NO_BEST_FIT_CHARS...), so each
// caller keeps its own rule for characters the code page lacks.
//
// The forms with an out parameter fill any container of char-sized or
// wchar_t units (std::string, std::vector<unsigned char>, a wiped secret's
// buffer): it is sized once, so a buffer that wipes itself leaves no copy
// behind. They return false, with `out` emptied, when the system call
// fails; an empty text converts to an empty one.

#include <windows.h>

#include <cstddef>
#include <string>
#include <type_traits>

namespace codepage_detail {

// Longest text converted, in units: the system calls count in int.
const size_t kMaxUnits = 0x3FFFFFFF;

int ToBytes(UINT codePage, DWORD flags, const wchar_t* text, int length, char* out, int capacity);
int ToWide(UINT codePage, DWORD flags, const char* bytes, int length, wchar_t* out, int capacity);

}  // namespace codepage_detail

namespace codepage_detail {

// Measures, sizes `out` once, converts. `call` is one of the two above with
// the code page and flags bound.
template <typename Out, typename In, typename Call>
bool Convert(Call call, const In* in, size_t length, Out& out)
{
    using Unit = typename std::remove_reference<decltype(out[0])>::type;
    out.clear();
    if (length == 0) return true;
    if (length > kMaxUnits) return false;
    const int inLength = static_cast<int>(length);
    int n = call(in, inLength, static_cast<Unit*>(nullptr), 0);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    n = call(in, inLength, &out[0], n);
    if (n <= 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(n));
    return true;
}

}  // namespace codepage_detail

template <typename Bytes>
bool WideToCodePage(UINT codePage, const wchar_t* text, size_t length, Bytes& out, DWORD flags = 0)
{
    static_assert(sizeof(out[0]) == 1, "a byte container");
    using Unit = typename std::remove_reference<decltype(out[0])>::type;
    auto call = [=](const wchar_t* in, int n, Unit* to, int capacity) {
        return codepage_detail::ToBytes(codePage, flags, in, n, reinterpret_cast<char*>(to), capacity);
    };
    return codepage_detail::Convert(call, text, length, out);
}

template <typename Wide>
bool CodePageToWide(UINT codePage, const char* bytes, size_t length, Wide& out, DWORD flags = 0)
{
    static_assert(sizeof(out[0]) == sizeof(wchar_t), "a UTF-16 container");
    using Unit = typename std::remove_reference<decltype(out[0])>::type;
    auto call = [=](const char* in, int n, Unit* to, int capacity) {
        return codepage_detail::ToWide(codePage, flags, in, n, reinterpret_cast<wchar_t*>(to), capacity);
    };
    return codepage_detail::Convert(call, bytes, length, out);
}

// The same for whole strings; empty when the conversion fails.
std::string WideToCodePage(UINT codePage, const std::wstring& text, DWORD flags = 0);
std::wstring CodePageToWide(UINT codePage, const std::string& bytes, DWORD flags = 0);

inline std::string WideToUtf8(const std::wstring& text)
{
    return WideToCodePage(CP_UTF8, text);
}
inline std::wstring Utf8ToWide(const std::string& bytes)
{
    return CodePageToWide(CP_UTF8, bytes);
}
