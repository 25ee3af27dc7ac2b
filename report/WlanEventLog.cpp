#include "report/WlanEventLog.h"

#include <winevt.h>

#include "report/SecretScrub.h"
#include "win/ScopedOwner.h"

namespace {

struct CEvtTraits : CPointerTraits<void> {
    static void Close(EVT_HANDLE h) { EvtClose(h); }
};
using CEvtHandle = CScopedOwner<CEvtTraits>;

constexpr wchar_t kPublisher[] = L"Microsoft-Windows-WLAN-AutoConfig";

std::wstring RenderXml(EVT_HANDLE event)
{
    DWORD used = 0, properties = 0;
    EvtRender(nullptr, event, EvtRenderEventXml, 0, nullptr, &used, &properties);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || used == 0) return std::wstring();
    std::wstring xml(used / sizeof(wchar_t) + 1, L'\0');
    if (!EvtRender(nullptr, event, EvtRenderEventXml, static_cast<DWORD>(xml.size() * sizeof(wchar_t)), &xml[0],
                   &used, &properties))
        return std::wstring();
    xml.resize(wcsnlen(xml.c_str(), xml.size()));
    return xml;
}

std::wstring Message(EVT_HANDLE publisher, EVT_HANDLE event)
{
    if (!publisher) return std::wstring();
    DWORD used = 0;
    EvtFormatMessage(publisher, event, 0, 0, nullptr, EvtFormatMessageEvent, 0, nullptr, &used);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || used == 0) return std::wstring();
    std::wstring text(used, L'\0');
    if (!EvtFormatMessage(publisher, event, 0, 0, nullptr, EvtFormatMessageEvent, used, &text[0], &used))
        return std::wstring();
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

// The text of the first element named `name` (no prefix), or of its
// attribute when one is named.
std::wstring Field(const std::wstring& xml, const std::wstring& name, const std::wstring& attribute = L"")
{
    const size_t open = xml.find(L"<" + name);
    if (open == std::wstring::npos) return std::wstring();
    const size_t gt = xml.find(L'>', open);
    if (gt == std::wstring::npos) return std::wstring();
    if (!attribute.empty()) {
        const std::wstring tag = xml.substr(open, gt - open);
        const size_t at = tag.find(L" " + attribute + L"=");
        const size_t quoteAt = at == std::wstring::npos ? tag.size() : at + attribute.size() + 2;
        if (quoteAt >= tag.size()) return std::wstring();
        const size_t to = tag.find(tag[quoteAt], quoteAt + 1);
        return to == std::wstring::npos ? std::wstring() : tag.substr(quoteAt + 1, to - quoteAt - 1);
    }
    const size_t close = xml.find(L"</" + name + L">", gt);
    return close == std::wstring::npos ? std::wstring() : xml.substr(gt + 1, close - gt - 1);
}

std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
    return text;
}

}  // namespace

std::wstring WlanEventLine(const std::wstring& eventXml, const std::wstring& message)
{
    std::wstring line = Field(eventXml, L"TimeCreated", L"SystemTime") + L" " + Field(eventXml, L"EventID") +
                        L" level=" + Field(eventXml, L"Level") + L": ";
    line += message.empty() ? Field(eventXml, L"EventData") : message;
    return ScrubSecrets(OneLine(line));
}

WlanEventLog ReadWlanEventLog(unsigned count)
{
    WlanEventLog log;
    CEvtHandle query(EvtQuery(nullptr, kWlanEventChannel, L"*", EvtQueryChannelPath | EvtQueryReverseDirection));
    if (!query) {
        log.error = GetLastError();
        return log;
    }
    CEvtHandle publisher(EvtOpenPublisherMetadata(nullptr, kPublisher, nullptr, 0, 0));
    log.read = true;
    while (log.lines.size() < count) {
        EVT_HANDLE next = nullptr;
        DWORD got = 0;
        if (!EvtNext(query.Get(), 1, &next, INFINITE, 0, &got) || got == 0) {
            const DWORD error = GetLastError();
            if (error != ERROR_NO_MORE_ITEMS && log.lines.empty()) {
                log.read = false;
                log.error = error;
            }
            break;
        }
        CEvtHandle event(next);
        log.lines.push_back(WlanEventLine(RenderXml(event.Get()), Message(publisher.Get(), event.Get())));
    }
    return log;
}
