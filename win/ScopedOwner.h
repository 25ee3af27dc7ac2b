#pragma once

// One owner for every kind of handle or block the system hands out, so that
// each path out of a function gives it back exactly once. What "nothing held"
// is and how a value is given back come from a traits class:
//
//   struct Traits {
//       using Value = ...;
//       static Value Empty();                          // nothing held
//       static bool Held(const Value& v);              // v must be given back
//       static bool Same(const Value& a, const Value& b);
//       static void Close(const Value& v);
//   };

#include <windows.h>

#include <utility>

template <typename Traits>
class CScopedOwner {
public:
    using Value = typename Traits::Value;

    CScopedOwner() = default;
    explicit CScopedOwner(Value v) : m_v(v) {}
    ~CScopedOwner() { Reset(); }

    CScopedOwner(const CScopedOwner&) = delete;
    CScopedOwner& operator=(const CScopedOwner&) = delete;
    CScopedOwner(CScopedOwner&& other) noexcept : m_v(other.Release()) {}
    CScopedOwner& operator=(CScopedOwner&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    const Value& Get() const { return m_v; }
    bool IsValid() const { return Traits::Held(m_v); }
    explicit operator bool() const { return IsValid(); }
    // For pointer values (service-allocated lists and records).
    Value operator->() const { return m_v; }

    // Hands the value over without giving it back.
    Value Release() { return std::exchange(m_v, Traits::Empty()); }

    // Gives back what is held (if anything) and takes v. Taking the value
    // already held keeps it.
    void Reset(Value v = Traits::Empty())
    {
        Value old = std::exchange(m_v, v);
        if (Traits::Held(old) && !Traits::Same(old, v)) Traits::Close(old);
    }

    // For the out parameter of a call that stores a new value: gives back
    // what is held first.
    Value* Receive()
    {
        Reset();
        return &m_v;
    }

private:
    Value m_v = Traits::Empty();
};

// Traits for a pointer-like value whose null means "nothing held"; the
// derived traits add Close.
template <typename T>
struct CPointerTraits {
    using Value = T*;
    static Value Empty() { return nullptr; }
    static bool Held(Value v) { return v != nullptr; }
    static bool Same(Value a, Value b) { return a == b; }
};

// A kernel object (thread, event, file) closed with CloseHandle. Both null
// and INVALID_HANDLE_VALUE mean "nothing held": the calls that open one
// report failure with either.
struct CKernelHandleTraits : CPointerTraits<void> {
    static bool Held(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};

using CWin32Handle = CScopedOwner<CKernelHandleTraits>;

// A block given back with LocalFree: one a system call allocated for the
// caller, such as FormatMessage's text with FORMAT_MESSAGE_ALLOCATE_BUFFER.
template <typename T>
struct CLocalMemoryTraits : CPointerTraits<T> {
    static void Close(T* p) { ::LocalFree(p); }
};

template <typename T>
using CLocalMemory = CScopedOwner<CLocalMemoryTraits<T>>;

// An open registry key, closed with RegCloseKey.
struct CRegKeyTraits : CPointerTraits<HKEY__> {
    static void Close(HKEY key) { ::RegCloseKey(key); }
};

using CRegKeyHandle = CScopedOwner<CRegKeyTraits>;
