#pragma once

// The record of what the tool changed outside its data folder: each WLAN
// profile it added and each root CA it added to the user's root store. One
// UTF-8 line per change, appended at the moment the change is made, so that
// the clean removal takes back exactly these and nothing else:
//
//   profile {GUID} all-user eduroam
//   profile {GUID} per-user Home%0AWi-Fi     (a name's "%" and control characters as %XX)
//   root 8A4B7C2E...                         (the SHA-1 thumbprint, 40 hex digits)

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/DiagLog.h"
#include "wlan/ProfileRecorder.h"

struct RecordedProfile {
    std::wstring name;
    GUID interfaceGuid = {};
    bool perUser = false;
};

struct ChangeList {
    std::vector<RecordedProfile> profiles;
    std::vector<std::wstring> roots;  // thumbprints, upper-case hex
    bool Empty() const { return profiles.empty() && roots.empty(); }
};

// Appends to the record; safe from the attempt's worker and the dialog's
// thread at once. A line that cannot be written is said in the log.
class CChangeRecord : public CProfileRecorder {
public:
    CChangeRecord(std::wstring path, std::shared_ptr<CDiagLog> log);

    void ProfileAdded(const AddedProfile& profile) override;
    void RootAdded(const std::wstring& thumbprint);

private:
    void Append(const std::string& line);

    const std::wstring m_path;
    const std::shared_ptr<CDiagLog> m_log;
    std::mutex m_lock;
};

// The record's changes, each once, in the order first made; lines it cannot
// read are skipped. Empty when there is no file.
ChangeList ReadChangeRecord(const std::wstring& path);

// Puts the list in place of the record; an empty list removes the file.
// False when that failed.
bool ReplaceChangeRecord(const std::wstring& path, const ChangeList& list);

// The line of a profile or a root (without its line end), and its reading.
std::string ProfileLine(const RecordedProfile& profile);
std::string RootLine(const std::wstring& thumbprint);
