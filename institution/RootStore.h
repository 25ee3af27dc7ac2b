#pragma once

#include <string>
#include <vector>

#include <windows.h>

// The current user's trusted root certificates ("ROOT": the user's own and
// those of the machine).

// True when a root with this SHA-1 thumbprint (40 hex digits) is trusted.
bool IsRootTrusted(const std::wstring& thumbprint);

// Adds the certificate to the current user's root store; Windows asks the
// user to confirm first. ERROR_SUCCESS, or the error (ERROR_CANCELLED when
// the user said no).
DWORD AddUserRoot(const std::vector<unsigned char>& der);

// Deletes the root with this SHA-1 thumbprint from the current user's root
// store; Windows asks the user to confirm first. ERROR_SUCCESS;
// ERROR_NOT_FOUND when it is not there; else the error (the user said no,
// the store could not be opened for writing).
DWORD RemoveUserRoot(const std::wstring& thumbprint);
