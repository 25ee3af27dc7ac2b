#pragma once

// Parses a profile or credentials text the way the wireless service would:
// with a real XML parser (xmllite), namespaces and entities resolved.

#include <windows.h>
#include <objbase.h>
#include <xmllite.h>

#include <string>
#include <vector>

struct ParsedElement {
    std::wstring path;  // local names from the root, joined by "/"
    std::wstring ns;    // namespace URI of the element
    std::wstring text;  // its character data, entities resolved
};

// Element rows in document order; false when the text is not well-formed.
inline bool ParseXmlText(const std::wstring& xml, std::vector<ParsedElement>& elements)
{
    typedef HRESULT(WINAPI * CreateReaderFn)(REFIID, void**, IMalloc*);
    static const IID kIidXmlReader = {0x7279FC81, 0x709D, 0x4095, {0xB6, 0x3D, 0x69, 0xFE, 0x4B, 0x0D, 0x90, 0x30}};
    elements.clear();
    HMODULE module = LoadLibraryW(L"xmllite.dll");
    if (!module) return false;
    auto create = reinterpret_cast<CreateReaderFn>(reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")));
    if (!create) return false;

    // UTF-16 with its byte-order mark, as the text is held in memory.
    const size_t bytes = (xml.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    wchar_t* p = static_cast<wchar_t*>(GlobalLock(memory));
    p[0] = 0xFEFF;
    memcpy(p + 1, xml.data(), xml.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return false;
    }
    IXmlReader* reader = nullptr;
    bool ok = SUCCEEDED(create(kIidXmlReader, reinterpret_cast<void**>(&reader), nullptr)) &&
              SUCCEEDED(reader->SetInput(stream));
    std::vector<size_t> open;
    std::wstring path;
    XmlNodeType type;
    HRESULT hr = S_OK;
    while (ok && (hr = reader->Read(&type)) == S_OK) {
        const wchar_t* value = nullptr;
        if (type == XmlNodeType_Element) {
            const wchar_t* local = nullptr;
            const wchar_t* uri = nullptr;
            reader->GetLocalName(&local, nullptr);
            reader->GetNamespaceUri(&uri, nullptr);
            ParsedElement e;
            e.path = open.empty() ? std::wstring(local) : elements[open.back()].path + L"/" + local;
            e.ns = uri ? uri : L"";
            elements.push_back(e);
            if (!reader->IsEmptyElement()) open.push_back(elements.size() - 1);
        } else if (type == XmlNodeType_EndElement) {
            if (!open.empty()) open.pop_back();
        } else if (type == XmlNodeType_Text || type == XmlNodeType_Whitespace || type == XmlNodeType_CDATA) {
            reader->GetValue(&value, nullptr);
            if (!open.empty() && value) elements[open.back()].text += value;
        }
    }
    ok = ok && hr == S_FALSE && open.empty() && !elements.empty();
    if (reader) reader->Release();
    stream->Release();
    return ok;
}

// The first element with this path, or null.
inline const ParsedElement* FindElement(const std::vector<ParsedElement>& elements, const std::wstring& path)
{
    for (const ParsedElement& e : elements)
        if (e.path == path) return &e;
    return nullptr;
}
