#pragma once

// A text that must not outlive its use in memory (a password, a profile or
// credentials text that carries one): its buffer is wiped when the secret is
// destroyed, given a new value, cleared or moved from. Move-only, so a copy
// is always written out (Copy) and never made by accident.
//
// `Text` is the container that holds it: std::wstring for a password, a byte
// container for its code-page form; a test may give one with an allocator of
// its own to watch the wipe.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

template <typename Text>
class CSecret {
public:
    using Unit = typename Text::value_type;

    CSecret() = default;
    explicit CSecret(Text&& text) : m_text(std::move(text)) {}
    explicit CSecret(const Text& text) : m_text(text) {}
    explicit CSecret(const Unit* text) : m_text(text) {}
    ~CSecret() { Wipe(); }

    CSecret(const CSecret&) = delete;
    CSecret& operator=(const CSecret&) = delete;
    CSecret(CSecret&& other) noexcept : m_text(std::move(other.m_text)) { other.Wipe(); }
    CSecret& operator=(CSecret&& other) noexcept
    {
        if (this != &other) {
            Wipe();
            m_text = std::move(other.m_text);
            other.Wipe();
        }
        return *this;
    }

    // A new value: the old one is wiped first. The rvalue form takes the
    // text's buffer over, so no copy is left behind.
    CSecret& operator=(Text&& text)
    {
        Wipe();
        m_text = std::move(text);
        return *this;
    }
    CSecret& operator=(const Text& text)
    {
        Wipe();
        m_text = text;
        return *this;
    }
    CSecret& operator=(const Unit* text)
    {
        Wipe();
        m_text = text;
        return *this;
    }

    // A second secret holding the same text.
    CSecret Copy() const { return CSecret(m_text); }

    const Text& str() const { return m_text; }
    const Unit* c_str() const { return m_text.c_str(); }
    Unit* data() { return m_text.data(); }
    const Unit* data() const { return m_text.data(); }
    size_t size() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }

    // For a call that writes the secret in place (sizing it once): what was
    // held is wiped first, and what the call writes is wiped with the secret.
    Text& Buffer()
    {
        Wipe();
        return m_text;
    }

    void clear() { Wipe(); }

    // Zeroes every unit the buffer holds, up to its capacity (the part past
    // the end may still hold an older, longer text), then empties it.
    void Wipe()
    {
        m_text.resize(m_text.capacity());
        if (!m_text.empty()) ::SecureZeroMemory(&m_text[0], m_text.size() * sizeof(Unit));
        m_text.clear();
    }

private:
    Text m_text;
};

using CSecretString = CSecret<std::wstring>;
using CSecretBytes = CSecret<std::vector<unsigned char>>;

template <typename Text>
bool operator==(const CSecret<Text>& a, const CSecret<Text>& b)
{
    return a.str() == b.str();
}
template <typename Text>
bool operator!=(const CSecret<Text>& a, const CSecret<Text>& b)
{
    return !(a == b);
}
template <typename Text>
bool operator==(const CSecret<Text>& a, const Text& b)
{
    return a.str() == b;
}
template <typename Text>
bool operator==(const Text& a, const CSecret<Text>& b)
{
    return b.str() == a;
}
template <typename Text>
bool operator!=(const CSecret<Text>& a, const Text& b)
{
    return !(a.str() == b);
}
template <typename Text>
bool operator!=(const Text& a, const CSecret<Text>& b)
{
    return !(b.str() == a);
}
template <typename Text>
bool operator==(const CSecret<Text>& a, const typename Text::value_type* b)
{
    return a.str() == b;
}
template <typename Text>
bool operator==(const typename Text::value_type* a, const CSecret<Text>& b)
{
    return b.str() == a;
}
