#pragma once

// What the tool reads from a profile the service has stored under the name it
// is about to write.

#include <string>

#include "wlan/ProfileTemplates.h"

// The server checks a stored enterprise profile carries, when it names
// servers or roots (an institution's installer may have written them).
// False, with `checks` emptied, when it names neither.
bool StoredServerChecks(const std::wstring& xml, ServerChecks& checks);
