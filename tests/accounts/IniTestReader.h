#pragma once

// A small INI reader of the tests' own, to check what the store wrote
// without going through the store or the platform's profile functions.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/common/TestFiles.h"

struct IniSection {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> keys;
};

class IniTestReader {
public:
    explicit IniTestReader(const std::wstring& path)
    {
        std::string bytes = ReadFileBytes(path);
        m_unicode = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                    static_cast<unsigned char>(bytes[1]) == 0xFE;
        std::wstring text;
        if (m_unicode) {
            for (size_t i = 2; i + 1 < bytes.size(); i += 2)
                text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
        } else if (!bytes.empty()) {
            int len = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
            text.assign(static_cast<size_t>(len), L'\0');
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], len);
        }
        Parse(text);
    }

    bool unicode() const { return m_unicode; }
    const std::vector<IniSection>& sections() const { return m_sections; }

    // Non-empty lines, each with its line end removed.
    const std::vector<std::wstring>& lines() const { return m_lines; }

    // All sections of this name, compared without letter case (ASCII).
    std::vector<const IniSection*> Find(const std::wstring& name) const
    {
        std::vector<const IniSection*> found;
        for (const IniSection& s : m_sections)
            if (SameText(s.name, name)) found.push_back(&s);
        return found;
    }

    bool Has(const std::wstring& section, const std::wstring& key) const
    {
        for (const IniSection* s : Find(section))
            for (const auto& kv : s->keys)
                if (SameText(kv.first, key)) return true;
        return false;
    }

    std::wstring Value(const std::wstring& section, const std::wstring& key) const
    {
        for (const IniSection* s : Find(section))
            for (const auto& kv : s->keys)
                if (SameText(kv.first, key)) return kv.second;
        return std::wstring();
    }

    static bool SameText(const std::wstring& a, const std::wstring& b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            wchar_t x = a[i], y = b[i];
            if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
            if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
            if (x != y) return false;
        }
        return true;
    }

private:
    static std::wstring Trim(const std::wstring& s)
    {
        size_t b = 0, e = s.size();
        while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
        while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t')) --e;
        return s.substr(b, e - b);
    }

    void Parse(const std::wstring& text)
    {
        size_t start = 0;
        while (start <= text.size()) {
            size_t stop = text.find(L'\n', start);
            if (stop == std::wstring::npos) stop = text.size();
            std::wstring line = text.substr(start, stop - start);
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            start = stop + 1;
            std::wstring trimmed = Trim(line);
            if (trimmed.empty()) continue;
            m_lines.push_back(line);
            if (trimmed[0] == L'[') {
                size_t close = trimmed.find(L']');
                m_sections.push_back(
                    IniSection{trimmed.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1), {}});
            } else if (!m_sections.empty()) {
                size_t eq = trimmed.find(L'=');
                if (eq == std::wstring::npos)
                    m_sections.back().keys.emplace_back(trimmed, std::wstring());
                else
                    m_sections.back().keys.emplace_back(Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1)));
            }
        }
    }

    bool m_unicode = false;
    std::vector<std::wstring> m_lines;
    std::vector<IniSection> m_sections;
};
