#include "institution/ServerValidation.h"

#include "win/ScopedOwner.h"

namespace {

// An open key's string values; the key is closed on every path.
class CRegKey {
public:
    CRegKey(HKEY root, const wchar_t* path)
    {
        if (root && path && RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, m_key.Receive()) != ERROR_SUCCESS) {
            m_key.Release();  // a failed open leaves no key to close
        }
    }

    // The value's strings: one for REG_SZ, each entry of a REG_MULTI_SZ.
    bool ReadStrings(const PolicyValue& value, std::vector<std::wstring>& strings) const
    {
        if (!m_key) return false;
        const wchar_t* name = value.name;
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(m_key.Get(), name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return false;
        if (!value.Accepts(type)) return false;
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 2, L'\0');
        DWORD size = static_cast<DWORD>((buffer.size() - 2) * sizeof(wchar_t));
        if (RegQueryValueExW(m_key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS)
            return false;
        // Registry strings need not be terminated; the two spare characters are.
        strings.clear();
        const wchar_t* p = buffer.data();
        const wchar_t* end = buffer.data() + size / sizeof(wchar_t);
        if (type != REG_MULTI_SZ) {
            strings.emplace_back(p);
            return true;
        }
        while (p < end && *p) {
            std::wstring entry(p);
            p += entry.size() + 1;
            strings.push_back(entry);
        }
        return true;
    }

private:
    CRegKeyHandle m_key;
};

bool ReadSetting(const CRegKey& policy, const CRegKey& user, const PolicyValue& value,
                 std::vector<std::wstring>& strings)
{
    return policy.ReadStrings(value, strings) || user.ReadStrings(value, strings);
}

}  // namespace

ServerValidationSettings LoadServerValidationSettings(HKEY policyRoot, const wchar_t* policyKey, HKEY userRoot,
                                                      const wchar_t* userKey)
{
    ServerValidationSettings settings;
    const CRegKey policy(policyRoot, policyKey);
    const CRegKey user(userRoot, userKey);

    std::vector<std::wstring> strings;
    if (ReadSetting(policy, user, kServerNamesPolicy, strings)) {
        // A multi-string value is taken as one name per entry.
        for (const std::wstring& name : strings) {
            if (name.empty()) continue;
            if (!settings.serverNames.empty()) settings.serverNames += L';';
            settings.serverNames += name;
        }
    }
    if (ReadSetting(policy, user, kTrustedRootCAPolicy, strings)) {
        for (const std::wstring& entry : strings) {
            // A plain string may hold several thumbprints separated by ";" or ",".
            size_t start = 0;
            while (start <= entry.size()) {
                size_t stop = entry.find_first_of(L";,", start);
                if (stop == std::wstring::npos) stop = entry.size();
                const std::wstring thumbprint = NormalizeThumbprint(entry.substr(start, stop - start));
                if (!thumbprint.empty()) settings.trustedRootCAs.push_back(thumbprint);
                start = stop + 1;
            }
        }
    }
    return settings;
}

ServerValidationSettings LoadServerValidationSettings()
{
    return LoadServerValidationSettings(HKEY_LOCAL_MACHINE, kServerValidationPolicyKey, HKEY_CURRENT_USER,
                                        kServerValidationUserKey);
}
