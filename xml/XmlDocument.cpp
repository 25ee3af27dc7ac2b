#include "xml/XmlDocument.h"

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include "win/ComOwner.h"
#include "win/ModuleHandle.h"

namespace {

using CreateXmlReaderCall = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// xmllite.dll from the system folder only: no import library comes with
// MinGW, and a copy beside the program must never be picked up.
CModuleHandle LoadXmlLite()
{
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CModuleHandle();
    const std::wstring path = std::wstring(system, length) + L"\\xmllite.dll";
    return CModuleHandle(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

bool ReadName(IXmlReader* reader, std::wstring& name)
{
    const wchar_t* text = nullptr;
    UINT length = 0;
    if (FAILED(reader->GetLocalName(&text, &length)) || !text) return false;
    name.assign(text, length);
    return true;
}

bool ReadValue(IXmlReader* reader, std::wstring& value)
{
    const wchar_t* text = nullptr;
    UINT length = 0;
    if (FAILED(reader->GetValue(&text, &length)) || !text) return false;
    value.assign(text, length);
    return true;
}

bool ReadAttributes(IXmlReader* reader, XmlElement& element)
{
    HRESULT hr = reader->MoveToFirstAttribute();
    while (hr == S_OK) {
        if (!reader->IsDefault()) {
            std::pair<std::wstring, std::wstring> attribute;
            if (!ReadName(reader, attribute.first) || !ReadValue(reader, attribute.second)) return false;
            element.attributes.push_back(std::move(attribute));
        }
        hr = reader->MoveToNextAttribute();
    }
    if (FAILED(hr)) return false;
    return SUCCEEDED(reader->MoveToElement());
}

void Fail(IXmlReader* reader, XmlReadResult& result)
{
    UINT line = 0, column = 0;
    reader->GetLineNumber(&line);
    reader->GetLinePosition(&column);
    result.status = XmlReadStatus::Malformed;
    result.line = line;
    result.column = column;
    result.root = XmlElement();
}

// The reader with its input, DTDs prohibited and nesting capped; null when
// XmlLite could not be had.
CComOwner<IXmlReader> OpenReader(const CModuleHandle& xmllite, IStream* stream)
{
    // Through void*: a FARPROC takes no arguments, the call three.
    const FARPROC address = xmllite ? GetProcAddress(xmllite.Get(), "CreateXmlReader") : nullptr;
    const auto create = reinterpret_cast<CreateXmlReaderCall>(reinterpret_cast<void*>(address));
    CComOwner<IXmlReader> reader;
    if (!create || !stream || FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.Receive()), nullptr)) ||
        !reader)
        return CComOwner<IXmlReader>();
    // One level of slack: XmlLite's count and the tree's own check may differ
    // by one, and the tree's decides.
    reader->SetProperty(XmlReaderProperty_MaxElementDepth, kMaxXmlDepth + 1);
    if (FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader->SetInput(stream)))
        return CComOwner<IXmlReader>();
    return reader;
}

// Builds the element tree from the reader's nodes, one node at a time.
class CTreeBuilder {
public:
    explicit CTreeBuilder(IXmlReader* reader) : m_reader(reader) {}

    // False when the node makes the document malformed.
    bool Take(XmlNodeType type)
    {
        switch (type) {
        case XmlNodeType_DocumentType:
            // Refused by the reader already; never passed on should one get through.
            return false;
        case XmlNodeType_Element: return OpenElement();
        case XmlNodeType_EndElement: return CloseElement();
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace: return AddText();
        default: return true;
        }
    }

    bool Complete() const { return m_open.empty() && m_haveRoot; }
    XmlElement TakeRoot() { return std::move(m_root); }

private:
    bool OpenElement()
    {
        XmlElement element;
        const bool empty = m_reader->IsEmptyElement() != FALSE;
        if (!ReadName(m_reader, element.name) || !ReadAttributes(m_reader, element) ||
            m_open.size() >= kMaxXmlDepth || (m_open.empty() && m_haveRoot))
            return false;
        if (empty) {
            Place(std::move(element));
        } else {
            m_open.push_back(std::move(element));
        }
        return true;
    }

    bool CloseElement()
    {
        if (m_open.empty()) return false;
        XmlElement done = std::move(m_open.back());
        m_open.pop_back();
        Place(std::move(done));
        return true;
    }

    bool AddText()
    {
        std::wstring value;
        if (!ReadValue(m_reader, value)) return false;
        if (!m_open.empty()) m_open.back().text += value;
        return true;
    }

    // A finished element goes into the one around it, or becomes the root.
    void Place(XmlElement&& element)
    {
        if (!m_open.empty()) {
            m_open.back().children.push_back(std::move(element));
            return;
        }
        m_root = std::move(element);
        m_haveRoot = true;
    }

    IXmlReader* m_reader;
    std::vector<XmlElement> m_open;  // innermost last
    XmlElement m_root;
    bool m_haveRoot = false;
};

XmlReadResult ReadStream(IStream* stream)
{
    XmlReadResult result;
    CModuleHandle xmllite = LoadXmlLite();
    CComOwner<IXmlReader> reader = OpenReader(xmllite, stream);
    if (!reader) {
        result.status = XmlReadStatus::ReaderMissing;
        return result;
    }
    CTreeBuilder builder(reader.Get());
    XmlNodeType type = XmlNodeType_None;
    HRESULT hr = S_OK;
    while ((hr = reader->Read(&type)) == S_OK) {
        if (!builder.Take(type)) {
            Fail(reader.Get(), result);
            return result;
        }
    }
    if (hr != S_FALSE || !builder.Complete()) {
        Fail(reader.Get(), result);
        return result;
    }
    result.status = XmlReadStatus::Ok;
    result.root = builder.TakeRoot();
    return result;
}

// Where the document's own text starts: after a byte-order mark and an XML
// declaration, either of which it may begin with. The declaration's values
// hold no "?>", so the first one ends it.
size_t AfterDeclaration(const std::wstring& text)
{
    const size_t at = (!text.empty() && text[0] == 0xFEFF) ? 1 : 0;
    if (text.compare(at, 5, L"<?xml") != 0 || text.size() < at + 6) return at;
    const wchar_t next = text[at + 5];
    if (next != L' ' && next != L'\t' && next != L'\r' && next != L'\n') return at;
    const size_t end = text.find(L"?>", at + 6);
    return end == std::wstring::npos ? at : end + 2;
}

void CollectNamed(const XmlElement& parent, const wchar_t* name, std::vector<const XmlElement*>& found,
                  bool firstOnly)
{
    for (const XmlElement& child : parent.children) {
        if (firstOnly && !found.empty()) return;
        if (child.name == name) found.push_back(&child);
        CollectNamed(child, name, found, firstOnly);
    }
}

}  // namespace

const XmlElement* XmlElement::Child(const wchar_t* childName) const
{
    for (const XmlElement& child : children)
        if (child.name == childName) return &child;
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::Children(const wchar_t* childName) const
{
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children)
        if (child.name == childName) found.push_back(&child);
    return found;
}

std::wstring XmlElement::Attribute(const wchar_t* attributeName) const
{
    for (const auto& attribute : attributes)
        if (attribute.first == attributeName) return attribute.second;
    return std::wstring();
}

std::wstring XmlElement::TrimmedText() const
{
    const wchar_t* blanks = L" \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

const XmlElement* XmlElement::Find(const wchar_t* elementName) const
{
    std::vector<const XmlElement*> found;
    CollectNamed(*this, elementName, found, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<const XmlElement*> XmlElement::FindAll(const wchar_t* elementName) const
{
    std::vector<const XmlElement*> found;
    CollectNamed(*this, elementName, found, false);
    return found;
}

XmlReadResult ReadXmlDocument(const std::string& bytes)
{
    if (bytes.size() > kMaxXmlBytes) {
        XmlReadResult result;
        result.status = XmlReadStatus::TooLarge;
        return result;
    }
    CComOwner<IStream> stream(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    return ReadStream(stream.Get());
}

XmlReadResult ReadXmlText(const std::wstring& text)
{
    // UTF-16LE behind its byte-order mark, which then decides the encoding.
    const size_t start = AfterDeclaration(text);
    const size_t units = text.size() - start;
    if (units > (kMaxXmlBytes - 2) / sizeof(wchar_t)) {
        XmlReadResult result;
        result.status = XmlReadStatus::TooLarge;
        return result;
    }
    std::string bytes("\xFF\xFE", 2);
    bytes.resize(2 + units * 2);
    for (size_t i = 0; i < units; ++i) {
        const unsigned unit = static_cast<unsigned>(text[start + i]) & 0xFFFF;
        bytes[2 + 2 * i] = static_cast<char>(unit & 0xFF);
        bytes[3 + 2 * i] = static_cast<char>(unit >> 8);
    }
    return ReadXmlDocument(bytes);
}
