#include "app/SingleInstance.h"

#include <sddl.h>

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

// A mutex every authenticated user may open and wait on, and no more
// ("Synchronization Object Security and Access Rights": SYNCHRONIZE is all a
// waiter needs); full rights stay with its owner and the system.
HANDLE CreateSharedMutex(const std::wstring& name)
{
    CLocalMemory<void> sd;
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof(sa);
    const wchar_t* const kAccess = L"D:(A;;GA;;;SY)(A;;GA;;;OW)(A;;0x00100000;;;AU)";
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(kAccess, SDDL_REVISION_1, sd.Receive(), nullptr)) {
        sa.lpSecurityDescriptor = sd.Get();
    }
    HANDLE mutex = ::CreateMutexExW(sd ? &sa : nullptr, name.c_str(), 0, SYNCHRONIZE);
    const DWORD error = ::GetLastError();
    sd.Reset();
    ::SetLastError(error);
    return mutex;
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
    // In the global namespace, so that a copy in another logon session (fast
    // user switching, one portable folder) counts too. Every signed-in user
    // may open it, so that such a copy sees it exists instead of being
    // refused. Where the global namespace is refused, the session's own.
    for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
        const std::wstring name = space + m_key;
        HANDLE mutex = CreateSharedMutex(name);
        const DWORD error = ::GetLastError();
        if (mutex == nullptr) continue;
        m_mutex.Reset(mutex);
        m_name = name;
        m_first = error != ERROR_ALREADY_EXISTS;
        return;
    }
    m_first = true;
}

CSingleInstance::~CSingleInstance()
{
    // The mutex goes with its owner: the next start is the first again.
}

HWND CSingleInstance::FindOther(DWORD timeoutMs) const
{
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        FindMarked find{m_key.c_str(), nullptr};
        ::EnumWindows(&FindMarkedWindow, reinterpret_cast<LPARAM>(&find));
        if (find.found != nullptr) return find.found;
        if (::GetTickCount64() - start >= timeoutMs) return nullptr;
        ::Sleep(50);
    }
}

bool CSingleInstance::ActivateOther(DWORD timeoutMs) const
{
    const HWND other = FindOther(timeoutMs);
    if (other == nullptr) return false;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(other, &pid);
    // The other copy may take the foreground: the user asked for it.
    ::AllowSetForegroundWindow(pid);
    return ::PostMessageW(other, ShowDialogMessage(), 0, 0) != FALSE;
}

bool CSingleInstance::HandOverFile(const std::wstring& path, DWORD timeoutMs) const
{
    if (path.empty() || path.size() > kMaxHandedPath) return false;
    const HWND other = FindOther(timeoutMs);
    if (other == nullptr) return false;
    COPYDATASTRUCT data = {};
    data.dwData = kImportFileCopyData;
    data.cbData = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(path.data());
    DWORD_PTR taken = 0;
    // The dialog only takes the path here and imports it later, so this
    // returns at once unless that copy hangs.
    const bool sent = ::SendMessageTimeoutW(other, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                            SMTO_ABORTIFHUNG, timeoutMs, &taken) != 0;
    ActivateOther(0);
    return sent && taken == TRUE;
}

void MarkInstanceWindow(HWND dialog, const std::wstring& key)
{
    ::SetPropW(dialog, key.c_str(), reinterpret_cast<HANDLE>(1));
}

void UnmarkInstanceWindow(HWND dialog, const std::wstring& key)
{
    ::RemovePropW(dialog, key.c_str());
}
