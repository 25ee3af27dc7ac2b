#pragma once

// Told of every profile an attempt adds to the wireless service: one of its
// name was not stored before and the service took the tool's. A profile the
// tool only rewrote (it was there before, or belongs to someone else) is
// never told, so whatever keeps this list can later take back exactly what
// the tool added.

#include <windows.h>

#include <string>

struct AddedProfile {
    std::wstring name;
    GUID interfaceGuid = {};
    bool perUser = false;  // WLAN_PROFILE_USER: this user's own, else all users'
};

class CProfileRecorder {
public:
    virtual ~CProfileRecorder() = default;
    // Called on the attempt's worker thread, right after the service took
    // the profile, also when the attempt is being stopped meanwhile.
    virtual void ProfileAdded(const AddedProfile& profile) = 0;
};
