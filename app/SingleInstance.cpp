#include "app/SingleInstance.h"

#include <cstdint>
#include <cwchar>
#include <vector>

namespace {

struct FindMarked {
    const wchar_t* key;
    HWND found;
};

BOOL CALLBACK FindMarkedWindow(HWND hwnd, LPARAM param)
{
    auto* find = reinterpret_cast<FindMarked*>(param);
    if (::GetPropW(hwnd, find->key) != nullptr) {
        find->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::wstring InstanceKey(const std::wstring& dataFolder)
{
    std::wstring folded = dataFolder;
    while (!folded.empty() && folded.back() == L'\\') folded.pop_back();
    if (!folded.empty()) ::CharUpperBuffW(&folded[0], static_cast<DWORD>(folded.size()));
    // FNV-1a over the UTF-16 units: a short, stable name from a long path.
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : folded) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t text[32] = {};
    swprintf(text, 32, L"Orvane-%016llX", static_cast<unsigned long long>(hash));
    return text;
}

UINT ShowDialogMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"Orvane.ShowDialog");
    return message;
}

CSingleInstance::CSingleInstance(const std::wstring& dataFolder) : m_key(InstanceKey(dataFolder))
{
    const std::wstring name = L"Local\\" + m_key;
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = ::GetLastError();
    m_mutex.Reset(mutex);
    m_first = !(mutex != nullptr && error == ERROR_ALREADY_EXISTS);
}

CSingleInstance::~CSingleInstance()
{
    // The mutex goes with its owner: the next start is the first again.
}

bool CSingleInstance::ActivateOther(DWORD timeoutMs) const
{
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        FindMarked find{m_key.c_str(), nullptr};
        ::EnumWindows(&FindMarkedWindow, reinterpret_cast<LPARAM>(&find));
        if (find.found != nullptr) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(find.found, &pid);
            // The other copy may take the foreground: the user asked for it.
            ::AllowSetForegroundWindow(pid);
            return ::PostMessageW(find.found, ShowDialogMessage(), 0, 0) != FALSE;
        }
        if (::GetTickCount64() - start >= timeoutMs) return false;
        ::Sleep(50);
    }
}

void MarkInstanceWindow(HWND dialog, const std::wstring& key)
{
    ::SetPropW(dialog, key.c_str(), reinterpret_cast<HANDLE>(1));
}

void UnmarkInstanceWindow(HWND dialog, const std::wstring& key)
{
    ::RemovePropW(dialog, key.c_str());
}
