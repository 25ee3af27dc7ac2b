// ServerNames as Windows reads them ("EAP for network access", Connect to
// these servers): names separated by ";", each one literal unless it holds
// a "*", which makes it a regular expression for the whole name.
#pragma once

#include <string>

namespace wlansim {

// Whether `server` (the certificate's subject name) is one of `names`. A
// regular expression that does not compile matches nothing.
bool ServerNameListed(const std::wstring& names, const std::wstring& server, bool caseSensitive);

}  // namespace wlansim
