// A small element tree read with the system's XmlLite (namespaces resolved,
// entities expanded), so the profile checks can walk it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wlansim {

struct XmlElement {
    std::wstring ns;
    std::wstring name;             // local name
    std::wstring text;             // character data directly inside
    std::vector<std::unique_ptr<XmlElement>> children;
};

// Parses a whole document; null when it is not well-formed.
std::unique_ptr<XmlElement> ParseXml(const std::wstring& text);

}  // namespace wlansim
