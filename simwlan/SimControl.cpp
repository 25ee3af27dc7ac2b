// The control API of WlanSimControl.h.
#include "simwlan/WlanSimControl.h"

#include "simwlan/ScenarioParser.h"
#include "simwlan/Notifications.h"
#include "simwlan/SimService.h"

#include <cwchar>

using wlansim::SimService;

namespace {

DWORD CopyOut(const std::wstring& text, wchar_t* buffer, DWORD chars)
{
    if (buffer && chars > 0) {
        size_t n = text.size() < chars - 1 ? text.size() : chars - 1;
        wmemcpy(buffer, text.data(), n);
        buffer[n] = L'\0';
    }
    return static_cast<DWORD>(text.size());
}

void CopyField(const std::wstring& text, wchar_t* field, size_t chars)
{
    size_t n = text.size() < chars - 1 ? text.size() : chars - 1;
    wmemcpy(field, text.data(), n);
    field[n] = L'\0';
}

}  // namespace

extern "C" {

BOOL WlanSimLoadScenarioText(const char* utf8Text)
{
    wlansim::Scenario scenario;
    std::wstring error;
    if (!utf8Text || !wlansim::ParseScenario(utf8Text, scenario, error)) {
        SimService::Instance().LoadFailed(utf8Text ? error : L"no text");
        return FALSE;
    }
    return SimService::Instance().Load(scenario, L"(text)");
}

BOOL WlanSimLoadScenarioFile(const wchar_t* path)
{
    if (!path) return FALSE;
    wlansim::Scenario scenario;
    std::wstring error;
    if (!wlansim::ReadScenarioFile(path, scenario, error)) {
        SimService::Instance().LoadFailed(error);
        return FALSE;
    }
    return SimService::Instance().Load(scenario, path);
}

DWORD WlanSimLastScenarioError(wchar_t* buffer, DWORD chars)
{
    return CopyOut(SimService::Instance().LastScenarioError(), buffer, chars);
}

void WlanSimReset(void)
{
    SimService::Instance().Reset();
}

void WlanSimSetLocationAccess(BOOL allowed)
{
    SimService::Instance().SetLocationAllowed(allowed != FALSE);
}

BOOL WlanSimSetFault(const wchar_t* call, DWORD error, DWORD nth)
{
    if (!call || error == 0 || !wlansim::IsFaultableCall(call)) return FALSE;  // same rules as a scenario's [fault]
    wlansim::Fault f;
    f.call = call;
    f.error = error;
    f.nth = nth;
    SimService::Instance().AddFault(f);
    return TRUE;
}

BOOL WlanSimSetListFault(const wchar_t* call, DWORD mode, DWORD count, DWORD nth)
{
    if (!call || (mode != WLANSIM_LIST_EMPTY && mode != WLANSIM_LIST_HUGE) || !wlansim::IsListCall(call)) {
        return FALSE;
    }
    wlansim::Fault f;
    f.call = call;
    f.listMode = mode;
    f.listCount = count;
    f.nth = nth;
    SimService::Instance().AddFault(f);
    return TRUE;
}

void WlanSimClearFaults(void)
{
    SimService::Instance().ClearFaults();
}

DWORD WlanSimOpenHandleCount(void)
{
    return SimService::Instance().OpenHandles();
}
DWORD WlanSimOutstandingBlockCount(void)
{
    return SimService::Instance().OutstandingBlocks();
}
DWORD WlanSimFreeErrorCount(void)
{
    return SimService::Instance().FreeErrors();
}

DWORD WlanSimGetJournalUtf8(char* buffer, DWORD size)
{
    std::string text = SimService::Instance().JournalText();
    if (buffer && size > 0) {
        size_t n = text.size() < size - 1 ? text.size() : size - 1;
        memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<DWORD>(text.size());
}

BOOL WlanSimSetInterfaceState(const GUID* interfaceGuid, DWORD state)
{
    return SimService::Instance().SetInterfaceState(interfaceGuid, state);
}

BOOL WlanSimArriveInterfaceAfter(const GUID* interfaceGuid, DWORD delayMs)
{
    return SimService::Instance().ArriveInterfaceAfter(interfaceGuid, delayMs);
}

BOOL WlanSimGetProfileInfo(const GUID* interfaceGuid, const wchar_t* profileName, WlanSimProfileInfo* info)
{
    if (!profileName || !info) return FALSE;
    wlansim::StoredProfile p;
    bool keyMatches = false;
    bool eapMatches = false;
    if (!SimService::Instance().GetProfile(interfaceGuid, profileName, p, keyMatches, eapMatches)) return FALSE;
    *info = WlanSimProfileInfo();
    info->ssidLength = static_cast<DWORD>(p.ssid.size());
    memcpy(info->ssid, p.ssid.data(), p.ssid.size());
    CopyField(p.authentication, info->authentication, 32);
    CopyField(p.encryption, info->encryption, 32);
    info->useOneX = p.useOneX;
    info->hasKey = p.hasKey;
    info->keyMatches = keyMatches;
    info->hasEapUserData = p.hasEapUserData;
    CopyField(p.eapUsername, info->eapUsername, 256);
    CopyField(p.eapRoutingIdentity, info->eapRoutingIdentity, 256);
    info->eapPasswordMatches = eapMatches;
    return TRUE;
}

DWORD WlanSimGetProfileXml(const GUID* interfaceGuid, const wchar_t* profileName, wchar_t* buffer, DWORD chars)
{
    wlansim::StoredProfile p;
    bool a = false;
    bool b = false;
    if (!profileName || !SimService::Instance().GetProfile(interfaceGuid, profileName, p, a, b)) {
        return CopyOut(std::wstring(), buffer, chars);
    }
    return CopyOut(p.xml, buffer, chars);
}

BOOL WlanSimTimelineEndTick(const GUID* interfaceGuid, DWORD* tick)
{
    if (!tick) return FALSE;
    return SimService::Instance().TimelineEndTick(interfaceGuid, *tick);
}

DWORD WlanSimCallbackViolationCount(void)
{
    return wlansim::NotificationHub::Instance().CallbackViolations();
}

BOOL WlanSimConnectedTick(const GUID* interfaceGuid, DWORD* tick)
{
    if (!tick) return FALSE;
    return SimService::Instance().ConnectedTick(interfaceGuid, *tick);
}

BOOL WlanSimNetworkAlive(void)
{
    return SimService::Instance().NetworkAliveFlags() != 0;
}

DWORD WlanSimNetworkAliveFlags(void)
{
    return SimService::Instance().NetworkAliveFlags();
}

DWORD WlanSimNetworkAliveFault(void)
{
    return SimService::Instance().NetworkAliveFault();
}

}  // extern "C"
