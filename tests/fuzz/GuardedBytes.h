#pragma once

// Bytes placed at the very end of a committed page that is followed by a
// page with no access: reading one byte past them faults at once.

#include <windows.h>

#include <cstring>
#include <string>

namespace fuzz {

class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        const size_t dataPages = (bytes.size() + page - 1) / page;
        m_size = (dataPages + 1) * page;
        m_base = static_cast<char*>(VirtualAlloc(nullptr, m_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (m_base == nullptr) return;
        char* guard = m_base + dataPages * page;
        DWORD old = 0;
        if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old)) return;
        m_data = guard - bytes.size();
        if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
        m_length = bytes.size();
    }
    ~GuardedBytes()
    {
        if (m_base != nullptr) VirtualFree(m_base, 0, MEM_RELEASE);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    bool ok() const { return m_data != nullptr; }
    const char* data() const { return m_data; }
    size_t size() const { return m_length; }

private:
    char* m_base = nullptr;
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_length = 0;
};

}  // namespace fuzz
