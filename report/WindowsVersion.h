#pragma once

#include <windows.h>

#include <string>

// Which Windows this is, as the helpdesk names it.
struct WindowsVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    DWORD revision = 0;           // the update build revision (UBR), 0 when not known
    std::wstring productName;     // CurrentVersion's ProductName ("Windows 10 Pro")
    std::wstring editionId;       // "Professional", "Enterprise", "Education"...
    std::wstring displayVersion;  // "23H2"; older releases only have ReleaseId
};

// RtlGetVersion (the version itself, which GetVersionEx hides from a program
// without a manifest entry for it) and the registry's
// HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion for the names.
WindowsVersion ReadWindowsVersion();

// The product as the user knows it. Windows 11 keeps "Windows 10" in its
// ProductName; its build (22000 and later) tells them apart.
std::wstring WindowsProductText(const WindowsVersion& version);
