#pragma once

// Owners for the handles and lists the manager gets from the system, so that
// every path out of an operation gives them back.

#include <windows.h>
#include <wlanapi.h>

#include <utility>

// A Native Wifi client handle (WlanOpenHandle / WlanCloseHandle).
class CWlanClientHandle {
public:
    CWlanClientHandle() = default;
    explicit CWlanClientHandle(HANDLE h) : m_h(h) {}
    ~CWlanClientHandle() { Reset(); }

    CWlanClientHandle(const CWlanClientHandle&) = delete;
    CWlanClientHandle& operator=(const CWlanClientHandle&) = delete;
    CWlanClientHandle(CWlanClientHandle&& other) noexcept : m_h(other.Release()) {}
    CWlanClientHandle& operator=(CWlanClientHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    // Opens a handle for client version 1; closes the one held first.
    // Returns the service's result (0 = success); on failure nothing is held.
    DWORD Open() {
        Reset();
        DWORD negotiated = 0;
        HANDLE h = nullptr;
        DWORD rc = WlanOpenHandle(1, nullptr, &negotiated, &h);
        if (rc == ERROR_SUCCESS) m_h = h;
        return rc;
    }

    HANDLE Get() const { return m_h; }
    bool IsValid() const { return m_h != nullptr; }
    explicit operator bool() const { return IsValid(); }

    // Hands the handle over without closing it.
    HANDLE Release() { return std::exchange(m_h, nullptr); }

    // Closes the handle held (if any) and takes h.
    void Reset(HANDLE h = nullptr) {
        HANDLE old = std::exchange(m_h, h);
        if (old != nullptr && old != h) WlanCloseHandle(old, nullptr);
    }

private:
    HANDLE m_h = nullptr;
};

// A block the wireless service allocated for us (interface, network and
// profile lists, reason texts...), released with WlanFreeMemory.
template <typename T>
class CWlanMemory {
public:
    CWlanMemory() = default;
    explicit CWlanMemory(T* p) : m_p(p) {}
    ~CWlanMemory() { Reset(); }

    CWlanMemory(const CWlanMemory&) = delete;
    CWlanMemory& operator=(const CWlanMemory&) = delete;
    CWlanMemory(CWlanMemory&& other) noexcept : m_p(other.Release()) {}
    CWlanMemory& operator=(CWlanMemory&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    // For the out parameter of a Wlan* call: frees what is held, then lets the
    // call store its block here.
    T** Receive() {
        Reset();
        return &m_p;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    T* Release() { return std::exchange(m_p, nullptr); }

    void Reset(T* p = nullptr) {
        T* old = std::exchange(m_p, p);
        if (old != nullptr && old != p) WlanFreeMemory(old);
    }

private:
    T* m_p = nullptr;
};

// A Win32 kernel object handle (thread, event...) closed with CloseHandle.
// Both null and INVALID_HANDLE_VALUE mean "nothing held".
class CWin32Handle {
public:
    CWin32Handle() = default;
    explicit CWin32Handle(HANDLE h) : m_h(h) {}
    ~CWin32Handle() { Reset(); }

    CWin32Handle(const CWin32Handle&) = delete;
    CWin32Handle& operator=(const CWin32Handle&) = delete;
    CWin32Handle(CWin32Handle&& other) noexcept : m_h(other.Release()) {}
    CWin32Handle& operator=(CWin32Handle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    HANDLE Get() const { return m_h; }
    bool IsValid() const { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return IsValid(); }

    HANDLE Release() { return std::exchange(m_h, nullptr); }

    void Reset(HANDLE h = nullptr) {
        HANDLE old = std::exchange(m_h, h);
        if (old != nullptr && old != INVALID_HANDLE_VALUE && old != h) CloseHandle(old);
    }

private:
    HANDLE m_h = nullptr;
};
