#include "simwlan/XmlTree.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cwchar>

namespace wlansim {

namespace {

typedef HRESULT(WINAPI* CreateXmlReaderFn)(REFIID, void**, IMalloc*);

// IID_IXmlReader, spelled out: there is no import library to take it from.
const GUID kIidXmlReader = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr()
    {
        if (m_p) m_p->Release();
    }
    T** Out() { return &m_p; }
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }

private:
    T* m_p = nullptr;
};

CreateXmlReaderFn LoadFactory()
{
    // Loaded once and kept for the life of the process.
    static CreateXmlReaderFn fn = []() -> CreateXmlReaderFn {
        HMODULE mod = LoadLibraryW(L"xmllite.dll");
        if (!mod) return nullptr;
        return reinterpret_cast<CreateXmlReaderFn>(reinterpret_cast<void*>(GetProcAddress(mod, "CreateXmlReader")));
    }();
    return fn;
}

typedef std::vector<std::pair<std::wstring, std::wstring>> Scope;

std::wstring Lookup(const std::vector<Scope>& scopes, const std::wstring& prefix, bool& bound)
{
    if (prefix == L"xml") {
        bound = true;
        return L"http://www.w3.org/XML/1998/namespace";
    }
    for (auto s = scopes.rbegin(); s != scopes.rend(); ++s) {
        for (const auto& decl : *s) {
            if (decl.first == prefix) {
                bound = true;
                return decl.second;
            }
        }
    }
    bound = false;
    return std::wstring();
}

// The attribute at (line, column), both 1-based, as written: name="value".
void RawAttributeValue(const std::wstring& text, const std::vector<size_t>& lineStarts, UINT line, UINT column,
                       std::wstring& value)
{
    if (line == 0 || column == 0 || line > lineStarts.size()) return;
    size_t at = lineStarts[line - 1] + column - 1;
    size_t eq = text.find(L'=', at);
    if (eq == std::wstring::npos) return;
    size_t quote = text.find_first_of(L"\"'", eq);
    if (quote == std::wstring::npos) return;
    size_t close = text.find(text[quote], quote + 1);
    if (close == std::wstring::npos) return;
    std::wstring raw = text.substr(quote + 1, close - quote - 1);
    if (raw.find(L'&') != std::wstring::npos) return;  // leave entity decoding to the reader
    value = raw;
}

// XML 1.0 section 2.2: Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] |
// [#xE000-#xFFFD] | [#x10000-#x10FFFF]; in UTF-16 the last range is a
// well-formed surrogate pair. Wine's XmlLite lets some of the others through.
bool OnlyXmlChars(const wchar_t* text, size_t length)
{
    for (size_t k = 0; k < length; ++k) {
        wchar_t c = text[k];
        if (c == 0x9 || c == 0xA || c == 0xD) continue;
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (k + 1 >= length || text[k + 1] < 0xDC00 || text[k + 1] > 0xDFFF) return false;
            ++k;
            continue;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
    }
    return true;
}

// Character references name characters too; Wine's XmlLite lets one of a
// character XML 1.0 forbids through, so they are read from the source.
bool CharacterReferencesAllowed(const std::wstring& text)
{
    size_t at = 0;
    while ((at = text.find(L"&#", at)) != std::wstring::npos) {
        at += 2;
        const bool hex = at < text.size() && text[at] == L'x';
        if (hex) ++at;
        unsigned long value = 0;
        size_t digits = 0;
        for (; at < text.size() && text[at] != L';'; ++at, ++digits) {
            const wchar_t c = text[at];
            int d = -1;
            if (c >= L'0' && c <= L'9')
                d = c - L'0';
            else if (hex && c >= L'a' && c <= L'f')
                d = c - L'a' + 10;
            else if (hex && c >= L'A' && c <= L'F')
                d = c - L'A' + 10;
            if (d < 0 || value > 0x10FFFF) return false;
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
        }
        if (digits == 0 || at >= text.size()) return false;
        const bool allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                             (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<XmlElement> ParseXml(const std::wstring& text)
{
    CreateXmlReaderFn create = LoadFactory();
    if (!create) return nullptr;
    if (!OnlyXmlChars(text.data(), text.size()) || !CharacterReferencesAllowed(text)) return nullptr;
    // The text is UTF-16 whatever its declaration says: hand XmlLite the bytes
    // with a byte-order mark so it reads them as such.
    std::wstring withBom = L"\xFEFF" + text;
    ComPtr<IStream> stream;
    *stream.Out() = SHCreateMemStream(reinterpret_cast<const BYTE*>(withBom.data()),
                                      static_cast<UINT>(withBom.size() * sizeof(wchar_t)));
    if (!stream.Get()) return nullptr;
    ComPtr<IXmlReader> reader;
    if (FAILED(create(kIidXmlReader, reinterpret_cast<void**>(reader.Out()), nullptr))) return nullptr;
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    if (FAILED(reader->SetInput(stream.Get()))) return nullptr;

    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;
    std::vector<Scope> scopes;
    std::vector<size_t> lineStarts(1, 0);
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == L'\n') lineStarts.push_back(k + 1);
    }
    std::wstring rootName;
    bool rootEmpty = false;
    XmlNodeType type;
    HRESULT hr;
    while ((hr = reader->Read(&type)) == S_OK) {
        switch (type) {
        case XmlNodeType_Element: {
            const wchar_t* local = nullptr;
            const wchar_t* prefix = nullptr;
            const wchar_t* qname = nullptr;
            reader->GetLocalName(&local, nullptr);
            reader->GetPrefix(&prefix, nullptr);
            reader->GetQualifiedName(&qname, nullptr);
            bool empty = reader->IsEmptyElement() != FALSE;
            // Namespaces are resolved here rather than by the reader: Wine's
            // XmlLite binds a prefix redeclared on an inner element to the
            // outer declaration.
            scopes.push_back(Scope());
            std::vector<std::pair<std::wstring, XmlAttribute>> attributes;  // prefix, attribute
            if (reader->MoveToFirstAttribute() == S_OK) {
                do {
                    const wchar_t* aPrefix = nullptr;
                    const wchar_t* aLocal = nullptr;
                    const wchar_t* aValue = nullptr;
                    reader->GetPrefix(&aPrefix, nullptr);
                    reader->GetLocalName(&aLocal, nullptr);
                    reader->GetValue(&aValue, nullptr);
                    std::wstring ap = aPrefix ? aPrefix : L"";
                    std::wstring al = aLocal ? aLocal : L"";
                    if (ap == L"xmlns" || (ap.empty() && al == L"xmlns")) {
                        // Wine's XmlLite reports a redeclared prefix's value
                        // as the outer one: read the value from the source.
                        UINT line = 0;
                        UINT column = 0;
                        reader->GetLineNumber(&line);
                        reader->GetLinePosition(&column);
                        std::wstring value = aValue ? aValue : L"";
                        RawAttributeValue(text, lineStarts, line, column, value);
                        scopes.back().push_back({ap.empty() ? std::wstring() : al, value});
                    } else {
                        std::wstring value = aValue ? aValue : L"";
                        if (!OnlyXmlChars(value.data(), value.size())) return nullptr;
                        attributes.push_back({ap, XmlAttribute{std::wstring(), al, value}});
                    }
                } while (reader->MoveToNextAttribute() == S_OK);
                reader->MoveToElement();
            }
            auto element = std::make_unique<XmlElement>();
            element->name = local ? local : L"";
            std::wstring pfx = prefix ? prefix : L"";
            bool bound = false;
            element->ns = Lookup(scopes, pfx, bound);
            if (!bound && !pfx.empty() && pfx != L"xml") return nullptr;
            // An unprefixed attribute is in no namespace; a prefixed one in
            // its prefix's, resolved once this element's declarations count.
            for (auto& a : attributes) {
                if (!a.first.empty()) {
                    a.second.ns = Lookup(scopes, a.first, bound);
                    if (!bound) return nullptr;
                }
                element->attributes.push_back(a.second);
            }
            XmlElement* raw = element.get();
            if (open.empty()) {
                if (root) return nullptr;
                root = std::move(element);
                rootName = qname ? qname : L"";
                rootEmpty = empty;
            } else {
                open.back()->children.push_back(std::move(element));
            }
            if (empty)
                scopes.pop_back();
            else
                open.push_back(raw);
            break;
        }
        case XmlNodeType_EndElement:
            if (open.empty()) return nullptr;
            open.pop_back();
            scopes.pop_back();
            break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace: {
            const wchar_t* value = nullptr;
            reader->GetValue(&value, nullptr);
            if (value && !OnlyXmlChars(value, wcslen(value))) return nullptr;
            if (!open.empty() && value) open.back()->text += value;
            break;
        }
        default: break;
        }
    }
    if (FAILED(hr) || !open.empty() || !root) return nullptr;
    // Wine's XmlLite also closes a root left open at the end of the input;
    // a document must end with the root's own end tag.
    size_t end = text.find_last_not_of(L" \t\r\n");
    if (end == std::wstring::npos || text[end] != L'>') return nullptr;
    if (!rootEmpty) {
        size_t closeTag = text.rfind(L"</", end);
        if (closeTag == std::wstring::npos) return nullptr;
        std::wstring tag = text.substr(closeTag + 2, end - closeTag - 2);
        size_t tagEnd = tag.find_last_not_of(L" \t\r\n");
        if (tagEnd == std::wstring::npos || tag.substr(0, tagEnd + 1) != rootName) return nullptr;
    }
    return root;
}

}  // namespace wlansim
