#pragma once

// The saved accounts in a config.ini: the one in the data folder (DataFolder.h)
// as the application opens it, or the one beside the executable.
//
// Layout (plain names):
//   [usr]            last=<name>  count=<n>  name0=<name> ... name<n-1>=<name>
//   [<name>]         pwd=<EncodePassword of the password, or empty>  auto=1|0
// Names that the profile functions cannot carry unchanged are written in an
// encoded form (see AccountNameCodec.h). The file is created as UTF-16 text.
//
// Every operation takes the store's lock: the dialog's thread queries while a
// connect worker may be saving.

#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "accounts/AccountRecord.h"

class ProfileSection;

class CAccountConfig {
public:
    // Works on config.ini beside the running executable.
    CAccountConfig();
    // Works on the given config file (a full path).
    explicit CAccountConfig(std::wstring configPath);
    // Works on configPath; while that file does not exist, the accounts are
    // read from carryOverFrom (a config.ini left in a folder that cannot be
    // written), and the first save copies that file to configPath first.
    CAccountConfig(std::wstring configPath, std::wstring carryOverFrom);
    CAccountConfig(const CAccountConfig&) = delete;
    CAccountConfig& operator=(const CAccountConfig&) = delete;

    // Reads the list of names; a missing file loads as an empty store. Always
    // true. An account's own section is read when its record is first asked
    // for (or before a save overwrites it), so start-up reads two sections
    // however many accounts there are.
    bool LoadConfig();
    std::list<std::wstring> GetAccountNames() const;
    std::wstring GetLastAccount() const;
    // The record saved under exactly this name, or 0, 0 and no password.
    AccountRecord GetAccount(const std::wstring& name) const;
    // Makes the name the last account, adds it to the list when it is new and
    // writes its settings; the record in memory of a known name is kept as it
    // was loaded. An empty name is ignored. False when the file could not be
    // written (the change then lives in memory only).
    bool SaveAccount(std::wstring name, AccountRecord record);
    // Takes every listed name equal to name off the list, with its settings
    // and stored password; the list is written anew without gaps. When it
    // was the last account, the first one left becomes the last (none when
    // none is left). An unknown name changes nothing. False when the file
    // could not be written (the account is gone from memory all the same).
    bool RemoveAccount(const std::wstring& name);
    // The file saves go to (empty when there is none).
    std::wstring ConfigPath() const;

private:
    bool WriteAccountSettings(const std::wstring& section, const AccountRecord& record) const;
    bool AppendNameKey(const std::wstring& storedName);
    // Writes the listed names as name0.. and count, and takes out every
    // other name key.
    bool RewriteNameList();
    // Takes the section of a removed name out, unless the list or a listed
    // name uses the same section.
    bool DeleteAccountSection(const std::wstring& section);
    // Reads the listed names from the list section of the file at path.
    void ReadNameList(const ProfileSection& list, const std::wstring& path);
    // Copies the file the accounts were read from to m_configPath, once.
    void CarryOverFile();
    // Reads the record of a listed name that has not been read yet.
    void ReadRecord(const std::wstring& name) const;
    // Reads every record not read yet whose section a write to `section` may
    // change, so that records keep what the file held when it was loaded.
    void ReadRecordsSharing(const std::wstring& section) const;

    std::list<std::wstring> m_accountNames;
    mutable std::map<std::wstring, AccountRecord> m_accounts;
    // Listed names whose section has not been read yet.
    mutable std::set<std::wstring> m_unread;
    // The file's form when the names were loaded, which names the sections.
    bool m_loadedAnsi = false;
    std::wstring m_lastAccount;
    std::wstring m_configPath;

    std::wstring m_givenPath;
    bool m_hasGivenPath = false;
    std::wstring m_carryOverFrom;  // cleared once carried over or not needed
    // Where records not read yet are read from: m_configPath, or the file
    // being carried over until the first save has copied it.
    std::wstring m_readPath;
    // Index of the next "name%d" key: one past "count" as loaded, so that a
    // file whose name keys have gaps never gets a listed key overwritten.
    int m_nextNameIndex = 0;
    // The file is kept in the ANSI code page: names it cannot carry are encoded.
    bool m_ansiFile = false;
    mutable std::mutex m_lock;
};
