#pragma once

#include <string>

// The dialog's UTF-16 text type.
using CString = std::wstring;
