// What the service has handed out and not yet had back: client handles and
// memory blocks, so tests can prove every one is returned exactly once.
#pragma once

#include <windows.h>
#include <set>

namespace wlansim {

class Ledger {
public:
    enum class FreeResult {
        Freed,
        DoubleFree,
        ForeignPointer
    };

    void Clear();

    HANDLE OpenHandle();
    bool IsOpen(HANDLE handle) const { return m_handles.count(handle) != 0; }
    void CloseHandle(HANDLE handle) { m_handles.erase(handle); }

    // Zeroed memory from the process heap, or null.
    void* Allocate(size_t bytes);
    // A pointer that is not an outstanding block is counted as an error and
    // left alone, so a fault in the caller does not corrupt the heap.
    FreeResult Free(void* memory);

    DWORD Handles() const { return static_cast<DWORD>(m_handles.size()); }
    DWORD Blocks() const { return static_cast<DWORD>(m_blocks.size()); }
    DWORD FreeErrors() const { return m_freeErrors; }

private:
    std::set<HANDLE> m_handles;
    ULONG_PTR m_nextHandle = 0x5100;
    std::set<void*> m_blocks;
    std::set<void*> m_freed;
    DWORD m_freeErrors = 0;
};

}  // namespace wlansim
