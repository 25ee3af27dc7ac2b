#pragma once

#include <windows.h>

// Owns an icon the program created (LoadIconMetric, CreateIcon...), which
// must be destroyed; a shared icon from LoadIcon must never be put in here.
class CIconHandle {
public:
    CIconHandle() = default;
    explicit CIconHandle(HICON icon) : m_icon(icon) {}
    ~CIconHandle() { Reset(); }
    CIconHandle(const CIconHandle&) = delete;
    CIconHandle& operator=(const CIconHandle&) = delete;

    HICON Get() const { return m_icon; }
    void Reset(HICON icon = nullptr)
    {
        if (m_icon != nullptr && m_icon != icon) {
            ::DestroyIcon(m_icon);
        }
        m_icon = icon;
    }

private:
    HICON m_icon = nullptr;
};
