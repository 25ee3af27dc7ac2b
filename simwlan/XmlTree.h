// A small element tree read with the system's XmlLite (namespaces resolved,
// entities expanded), so the profile checks can walk it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wlansim {

struct XmlAttribute {
    std::wstring ns;    // empty for an unprefixed attribute
    std::wstring name;  // local name
    std::wstring value;
};

struct XmlElement {
    std::wstring ns;
    std::wstring name;  // local name
    std::wstring text;  // character data directly inside
    // Attributes other than namespace declarations, in document order.
    std::vector<XmlAttribute> attributes;
    std::vector<std::unique_ptr<XmlElement>> children;
};

// Parses a whole document; null when it is not well-formed, including a
// character XML 1.0 does not allow, written or as a character reference.
std::unique_ptr<XmlElement> ParseXml(const std::wstring& text);

}  // namespace wlansim
