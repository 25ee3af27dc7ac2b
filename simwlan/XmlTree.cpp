#include "simwlan/XmlTree.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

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
    ~ComPtr() { if (m_p) m_p->Release(); }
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

}  // namespace

std::unique_ptr<XmlElement> ParseXml(const std::wstring& text)
{
    CreateXmlReaderFn create = LoadFactory();
    if (!create) return nullptr;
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
    XmlNodeType type;
    HRESULT hr;
    while ((hr = reader->Read(&type)) == S_OK) {
        switch (type) {
        case XmlNodeType_Element: {
            const wchar_t* local = nullptr;
            const wchar_t* uri = nullptr;
            reader->GetLocalName(&local, nullptr);
            reader->GetNamespaceUri(&uri, nullptr);
            auto element = std::make_unique<XmlElement>();
            element->name = local ? local : L"";
            element->ns = uri ? uri : L"";
            XmlElement* raw = element.get();
            if (open.empty()) {
                if (root) return nullptr;
                root = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            if (!reader->IsEmptyElement()) open.push_back(raw);
            break;
        }
        case XmlNodeType_EndElement:
            if (open.empty()) return nullptr;
            open.pop_back();
            break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace: {
            const wchar_t* value = nullptr;
            reader->GetValue(&value, nullptr);
            if (!open.empty() && value) open.back()->text += value;
            break;
        }
        default:
            break;
        }
    }
    if (FAILED(hr) || !open.empty() || !root) return nullptr;
    return root;
}

}  // namespace wlansim
