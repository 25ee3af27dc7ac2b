#include "accounts/AccountConfig.h"

#include <climits>
#include <set>
#include <vector>
#include <windows.h>

#include <utility>

#include "accounts/AccountNameCodec.h"
#include "accounts/ConfigPath.h"
#include "accounts/PasswordCodec.h"
#include "accounts/ProfileFile.h"

namespace {

const wchar_t kListSection[] = L"usr";
const wchar_t kLastKey[] = L"last";
const wchar_t kCountKey[] = L"count";
const wchar_t kPasswordKey[] = L"pwd";
const wchar_t kAutoKey[] = L"auto";
const int kDirectNameKeys = 1024;

std::wstring NameKey(int index)
{
    return L"name" + std::to_wstring(index);
}

// The index of a key that a lookup of "name%d" would find, or -1.
int NameKeyIndex(const std::wstring& key)
{
    static const wchar_t kLower[] = L"name";
    static const wchar_t kUpper[] = L"NAME";
    if (key.size() <= 4 || key.size() > 14) return -1;
    for (size_t i = 0; i < 4; ++i) {
        if (key[i] != kLower[i] && key[i] != kUpper[i]) return -1;
    }
    if (key[4] == L'0' && key.size() > 5) return -1;  // "name01" is not "name1"
    long long value = 0;
    for (size_t i = 4; i < key.size(); ++i) {
        if (key[i] < L'0' || key[i] > L'9') return -1;
        value = value * 10 + (key[i] - L'0');
        if (value > INT_MAX) return -1;
    }
    return static_cast<int>(value);
}

// Whether the profile functions may take the two as one section name: letter
// case is ignored, and outside ASCII any two units are taken to match, as case
// rules there differ between versions.
bool MaySameSection(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i];
        wchar_t y = b[i];
        if (x >= 0x80 || y >= 0x80) continue;
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + (L'a' - L'A'));
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + (L'a' - L'A'));
        if (x != y) return false;
    }
    return true;
}

}  // namespace

CAccountConfig::CAccountConfig() = default;

CAccountConfig::CAccountConfig(std::wstring configPath) : m_givenPath(std::move(configPath)), m_hasGivenPath(true) {}

CAccountConfig::CAccountConfig(std::wstring configPath, std::wstring carryOverFrom)
    : m_givenPath(std::move(configPath)), m_hasGivenPath(true), m_carryOverFrom(std::move(carryOverFrom))
{
}

std::wstring CAccountConfig::ConfigPath() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_configPath;
}

void CAccountConfig::CarryOverFile()
{
    if (m_carryOverFrom.empty()) return;
    // Never over a file that appeared meanwhile (another copy saved first).
    if (CopyFileW(m_carryOverFrom.c_str(), m_configPath.c_str(), TRUE)) m_readPath = m_configPath;
    m_carryOverFrom.clear();
}

// The names the list section holds, in index order.
void CAccountConfig::ReadNameList(const ProfileSection& list, const std::wstring& path)
{
    const int count = list.Number(kCountKey);

    // Every index of an ordinary list is looked up. Beyond that only the name
    // keys the section lists are read, so a huge "count" cannot stall the start.
    // (The section's key list is not relied on below that: a key line without
    // a name cuts it short.)
    std::set<int> indices;
    for (int index = 0; index < count && index < kDirectNameKeys; ++index) indices.insert(index);
    if (count > kDirectNameKeys) {
        for (const std::wstring& key : ReadProfileKeyNames(kListSection, path)) {
            int index = NameKeyIndex(key);
            if (index >= kDirectNameKeys && index < count) indices.insert(index);
        }
    }
    for (int index : indices) {
        std::wstring stored = list.Text(NameKey(index));
        if (!stored.empty()) m_accountNames.push_back(AccountNameFromStored(stored));
    }
    m_nextNameIndex = count > 0 ? count : 0;
}

bool CAccountConfig::LoadConfig()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::wstring path = m_hasGivenPath ? m_givenPath : ConfigPathBesideExecutable();
    if (!IsUsableConfigPath(path)) {
        // No file to work on: the accounts of this run stay in memory.
        m_configPath.clear();
        return true;
    }

    const std::wstring savePath = path;
    if (!m_carryOverFrom.empty()) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES && IsUsableConfigPath(m_carryOverFrom)) {
            path = m_carryOverFrom;  // read from the old place until the first save
        } else {
            m_carryOverFrom.clear();
        }
    }

    m_ansiFile = IsAnsiProfileFile(path);
    m_loadedAnsi = m_ansiFile;
    const ProfileSection list(kListSection, path);
    m_lastAccount = AccountNameFromStored(list.Text(kLastKey));
    ReadNameList(list, path);

    // A name listed twice keeps its first record: the set holds it once.
    for (const std::wstring& name : m_accountNames) {
        if (m_accounts.count(name) == 0) m_unread.insert(name);
    }

    m_configPath = savePath;
    m_readPath = path;
    return true;
}

void CAccountConfig::ReadRecord(const std::wstring& name) const
{
    if (m_unread.erase(name) == 0) return;
    AccountRecord record;
    if (!m_readPath.empty()) {
        const ProfileSection section(StoredAccountName(name, m_loadedAnsi), m_readPath);
        std::wstring value = section.Text(kPasswordKey);
        record.password = value.empty() ? std::wstring() : DecodePassword(value);
        record.autoLogin = section.Number(kAutoKey);
        record.savePassword = record.password.empty() ? 0 : 1;
    }
    m_accounts.emplace(name, std::move(record));
}

void CAccountConfig::ReadRecordsSharing(const std::wstring& section) const
{
    std::vector<std::wstring> sharing;
    for (const std::wstring& name : m_unread) {
        if (MaySameSection(StoredAccountName(name, m_loadedAnsi), section)) sharing.push_back(name);
    }
    for (const std::wstring& name : sharing) ReadRecord(name);
}

std::list<std::wstring> CAccountConfig::GetAccountNames() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_accountNames;
}

std::wstring CAccountConfig::GetLastAccount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lastAccount;
}

AccountRecord CAccountConfig::GetAccount(const std::wstring& name) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    ReadRecord(name);
    auto it = m_accounts.find(name);
    return it == m_accounts.end() ? AccountRecord() : it->second.Copy();
}

bool CAccountConfig::SaveAccount(std::wstring name, AccountRecord record)
{
    if (name.empty()) return true;
    std::lock_guard<std::mutex> hold(m_lock);
    const bool writable = IsUsableConfigPath(m_configPath);
    bool written = writable;
    if (writable) {
        // Records keep what the file held at load: first read the ones this
        // save may change (the name's section in either form of the file,
        // and the list's own).
        ReadRecord(name);
        ReadRecordsSharing(StoredAccountName(name, false));
        ReadRecordsSharing(StoredAccountName(name, true));
        ReadRecordsSharing(kListSection);
        CarryOverFile();
        CreateUnicodeProfileFile(m_configPath);
        m_ansiFile = IsAnsiProfileFile(m_configPath);
    }

    const std::wstring stored = StoredAccountName(name, m_ansiFile);
    bool known = false;
    for (const std::wstring& listed : m_accountNames) {
        if (listed == name) {
            known = true;
            break;
        }
    }

    m_lastAccount = name;
    if (writable) written = WriteProfileText(kListSection, kLastKey, stored, m_configPath) && written;

    if (!known) {
        m_accountNames.push_back(name);
        if (writable) {
            written = AppendNameKey(stored) && written;
            // Whatever an earlier account of this name left there goes.
            written = ClearProfileSection(stored, m_configPath) && written;
        }
    }
    if (writable) written = WriteAccountSettings(stored, record) && written;
    // A known name keeps its record in memory; this copy goes, wiped.
    if (!known) m_accounts.emplace(name, std::move(record));
    return written;
}

bool CAccountConfig::AppendNameKey(const std::wstring& storedName)
{
    if (m_nextNameIndex < INT_MAX) {
        int index = m_nextNameIndex++;
        const bool count = WriteProfileText(kListSection, kCountKey, std::to_wstring(index + 1), m_configPath);
        return WriteProfileText(kListSection, NameKey(index), storedName, m_configPath) && count;
    }
    // "count" cannot grow further: renumber the listed names from 0. Going up
    // from 0 only ever overwrites a key whose name has been written lower down.
    int index = 0;
    bool written = true;
    for (const std::wstring& name : m_accountNames)
        written = WriteProfileText(kListSection, NameKey(index++), StoredAccountName(name, m_ansiFile), m_configPath) &&
                  written;
    written = WriteProfileText(kListSection, kCountKey, std::to_wstring(index), m_configPath) && written;
    m_nextNameIndex = index;
    return written;
}

bool CAccountConfig::RemoveAccount(const std::wstring& name)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const size_t listed = m_accountNames.size();
    m_accountNames.remove(name);
    if (m_accountNames.size() == listed) return true;
    if (m_lastAccount == name) m_lastAccount = m_accountNames.empty() ? std::wstring() : m_accountNames.front();
    if (!IsUsableConfigPath(m_configPath)) {
        m_unread.erase(name);
        m_accounts.erase(name);
        return false;
    }
    // The records this removal may change keep what the file held.
    const std::wstring section = StoredAccountName(name, m_ansiFile);
    ReadRecordsSharing(section);
    ReadRecordsSharing(kListSection);
    m_unread.erase(name);
    m_accounts.erase(name);
    CarryOverFile();
    CreateUnicodeProfileFile(m_configPath);
    m_ansiFile = IsAnsiProfileFile(m_configPath);

    bool written = RewriteNameList();
    // With no account left there is no last one (an empty name has no
    // stored form).
    written = (m_lastAccount.empty()
                   ? DeleteProfileKey(kListSection, kLastKey, m_configPath)
                   : WriteProfileText(kListSection, kLastKey, StoredAccountName(m_lastAccount, m_ansiFile), m_configPath)) &&
              written;
    return DeleteAccountSection(section) && written;
}

bool CAccountConfig::RewriteNameList()
{
    int index = 0;
    bool written = true;
    for (const std::wstring& name : m_accountNames)
        written = WriteProfileText(kListSection, NameKey(index++), StoredAccountName(name, m_ansiFile), m_configPath) &&
                  written;
    for (const std::wstring& key : ReadProfileKeyNames(kListSection, m_configPath)) {
        if (NameKeyIndex(key) >= index) written = DeleteProfileKey(kListSection, key, m_configPath) && written;
    }
    m_nextNameIndex = index;
    return WriteProfileText(kListSection, kCountKey, std::to_wstring(index), m_configPath) && written;
}

bool CAccountConfig::DeleteAccountSection(const std::wstring& section)
{
    for (const std::wstring& name : m_accountNames) {
        // Names the profile functions take as the same section share it.
        if (MaySameSection(StoredAccountName(name, m_ansiFile), section)) return true;
    }
    if (!MaySameSection(section, kListSection)) return DeleteProfileSection(section, m_configPath);
    // An account named like the list keeps its settings in the list's section.
    const bool password = DeleteProfileKey(section, kPasswordKey, m_configPath);
    return DeleteProfileKey(section, kAutoKey, m_configPath) && password;
}

bool CAccountConfig::WriteAccountSettings(const std::wstring& section, const AccountRecord& record) const
{
    std::wstring value = record.savePassword == 1 ? EncodePassword(record.password.str()) : std::wstring();
    const bool password = WriteProfileText(section, kPasswordKey, value, m_configPath);
    return WriteProfileText(section, kAutoKey, record.autoLogin == 1 ? L"1" : L"0", m_configPath) && password;
}
