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

XmlReadResult ReadXmlDocument(const std::string& bytes)
{
    XmlReadResult result;
    CModuleHandle xmllite = LoadXmlLite();
    // Through void*: a FARPROC takes no arguments, the call three.
    const FARPROC address = xmllite ? GetProcAddress(xmllite.Get(), "CreateXmlReader") : nullptr;
    const auto create = reinterpret_cast<CreateXmlReaderCall>(reinterpret_cast<void*>(address));
    if (!create) {
        result.status = XmlReadStatus::ReaderMissing;
        return result;
    }
    CComOwner<IXmlReader> reader;
    CComOwner<IStream> stream(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    if (!stream || FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.Receive()), nullptr)) ||
        !reader) {
        result.status = XmlReadStatus::ReaderMissing;
        return result;
    }
    reader->SetProperty(XmlReaderProperty_MaxElementDepth, kMaxXmlDepth);
    if (FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader->SetInput(stream.Get()))) {
        result.status = XmlReadStatus::ReaderMissing;
        return result;
    }

    // The open elements, innermost last; the root is kept apart until it ends.
    std::vector<XmlElement> open;
    bool haveRoot = false;
    XmlNodeType type = XmlNodeType_None;
    HRESULT hr = S_OK;
    while ((hr = reader->Read(&type)) == S_OK) {
        switch (type) {
        case XmlNodeType_DocumentType:
            // Refused by the reader already; never passed on should one get through.
            Fail(reader.Get(), result);
            return result;
        case XmlNodeType_Element: {
            XmlElement element;
            const bool empty = reader->IsEmptyElement() != FALSE;
            if (!ReadName(reader.Get(), element.name) || !ReadAttributes(reader.Get(), element) ||
                open.size() >= kMaxXmlDepth || (open.empty() && haveRoot)) {
                Fail(reader.Get(), result);
                return result;
            }
            if (empty) {
                if (open.empty()) {
                    result.root = std::move(element);
                    haveRoot = true;
                } else {
                    open.back().children.push_back(std::move(element));
                }
            } else {
                open.push_back(std::move(element));
            }
            break;
        }
        case XmlNodeType_EndElement: {
            if (open.empty()) {
                Fail(reader.Get(), result);
                return result;
            }
            XmlElement done = std::move(open.back());
            open.pop_back();
            if (open.empty()) {
                result.root = std::move(done);
                haveRoot = true;
            } else {
                open.back().children.push_back(std::move(done));
            }
            break;
        }
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace: {
            std::wstring value;
            if (!ReadValue(reader.Get(), value)) {
                Fail(reader.Get(), result);
                return result;
            }
            if (!open.empty()) open.back().text += value;
            break;
        }
        default:
            break;
        }
    }
    if (hr != S_FALSE || !open.empty() || !haveRoot) {
        Fail(reader.Get(), result);
        return result;
    }
    result.status = XmlReadStatus::Ok;
    return result;
}
