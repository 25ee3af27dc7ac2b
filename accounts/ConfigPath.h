#pragma once

#include <string>

// Longest config.ini path the profile functions are given (MAX_PATH - 1).
const size_t kMaxConfigPathLength = 259;

// "<folder of the running executable>\config.ini", or empty when that path
// cannot be had in at most kMaxConfigPathLength units. An empty path means
// the accounts are kept in memory only: the profile functions would take an
// empty or cut path to mean a file somewhere else.
std::wstring ConfigPathBesideExecutable();

// The same for a given executable path.
std::wstring ConfigPathBeside(const std::wstring& modulePath);

// Whether the store may read and write this config path.
bool IsUsableConfigPath(const std::wstring& path);
