#include "simwlan/Ledger.h"

namespace wlansim {

void Ledger::Clear()
{
    // Handle values keep counting up, so a handle from before a reload never
    // becomes valid again.
    m_handles.clear();
    m_blocks.clear();
    m_freed.clear();
    m_freeErrors = 0;
}

HANDLE Ledger::OpenHandle()
{
    HANDLE h = reinterpret_cast<HANDLE>(m_nextHandle);
    m_nextHandle += 4;
    m_handles.insert(h);
    return h;
}

void* Ledger::Allocate(size_t bytes)
{
    void* p = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
    if (p) {
        m_blocks.insert(p);
        m_freed.erase(p);
    }
    return p;
}

Ledger::FreeResult Ledger::Free(void* memory)
{
    if (m_blocks.erase(memory)) {
        m_freed.insert(memory);
        HeapFree(GetProcessHeap(), 0, memory);
        return FreeResult::Freed;
    }
    ++m_freeErrors;
    return m_freed.count(memory) ? FreeResult::DoubleFree : FreeResult::ForeignPointer;
}

}  // namespace wlansim
