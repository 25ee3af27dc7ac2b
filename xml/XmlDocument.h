#pragma once

#include <string>
#include <vector>

// An XML document as read by Windows' own reader (XmlLite): elements by their
// local name (prefixes dropped), their attributes and the text directly in
// them. Document type declarations are refused, so no entity is expanded.
struct XmlElement {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;  // local name, value
    std::wstring text;
    std::vector<XmlElement> children;

    // The first child of that name, or null.
    const XmlElement* Child(const wchar_t* childName) const;
    // Every child of that name, in document order.
    std::vector<const XmlElement*> Children(const wchar_t* childName) const;
    // The attribute's value; empty when it is missing.
    std::wstring Attribute(const wchar_t* attributeName) const;
    // The text without the white space around it.
    std::wstring TrimmedText() const;
};

enum class XmlReadStatus {
    Ok,
    ReaderMissing,  // xmllite.dll or its CreateXmlReader could not be loaded
    Malformed,      // not well-formed, a DTD, or nested too deep
};

struct XmlReadResult {
    XmlReadStatus status = XmlReadStatus::Malformed;
    unsigned line = 0;    // where the reader stopped, for Malformed
    unsigned column = 0;
    XmlElement root;
};

// Elements nested deeper than this make the document malformed.
constexpr unsigned kMaxXmlDepth = 32;

XmlReadResult ReadXmlDocument(const std::string& bytes);
