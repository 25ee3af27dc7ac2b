#pragma once

#include <cstddef>
#include <string>
#include <utility>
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
    // The first element of that name anywhere below this one, in document
    // order, or null.
    const XmlElement* Find(const wchar_t* elementName) const;
    // Every element of that name anywhere below this one, in document order.
    std::vector<const XmlElement*> FindAll(const wchar_t* elementName) const;
};

enum class XmlReadStatus {
    Ok,
    ReaderMissing,  // xmllite.dll or its CreateXmlReader could not be loaded
    Malformed,      // not well-formed, a DTD, or nested too deep
    TooLarge,       // over kMaxXmlBytes
};

struct XmlReadResult {
    XmlReadStatus status = XmlReadStatus::Malformed;
    unsigned line = 0;    // where the reader stopped, for Malformed
    unsigned column = 0;
    XmlElement root;
};

// Elements nested deeper than this make the document malformed.
constexpr unsigned kMaxXmlDepth = 32;
// A document larger than this is not read at all.
constexpr size_t kMaxXmlBytes = 1024 * 1024;

// A document as bytes (a file): the encoding comes from its byte-order mark
// or declaration.
XmlReadResult ReadXmlDocument(const std::string& bytes);

// A document already decoded (a profile the service returned). Its
// declaration is passed over: the encoding it names is the one the text had
// as bytes, not the one it has here.
XmlReadResult ReadXmlText(const std::wstring& text);
