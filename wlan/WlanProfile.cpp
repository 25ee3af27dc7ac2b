// The profile step of an attempt: the profile for the chosen network and, for
// an enterprise network, the user's PEAP credentials.

#include "wlan/ConnectAttempt.h"
#include "wlan/ProfileTemplates.h"
#include "wlan/WlanManager.h"

int CWlanManager::GetSsidType(const NetworkEntry& row)
{
    if (row.authText.find(L"企业") != std::wstring::npos) return kProfileEnterprise;
    if (row.authText.find(L"个人") != std::wstring::npos) return kProfilePersonal;
    return kProfileOpen;
}

BOOL CConnectAttempt::ConnectionFromTemp()
{
    const std::wstring& ssid = m_request.ssid;
    if (ssid.empty()) {
        Log({L"找不到所选的ssid", L"ConnectionFromTemp 找不到所选的ssid "});
        ReportConnect(FALSE, kStatusNetworkNotListed);
        return FALSE;
    }
    const NetworkEntry* row = nullptr;
    for (const NetworkEntry& candidate : m_request.ansiNetworks) {
        if (candidate.ssid == ssid) {
            row = &candidate;
            break;
        }
    }
    if (row == nullptr) {
        Log(ConsoleOnly(L"找不到对应的ssid,请刷新后再试"));
        ReportConnect(FALSE, kStatusNetworkNotListed);
        return FALSE;
    }
    Log(ConsoleOnly(L"准备连接wifi:" + row->ssid));
    const int kind = CWlanManager::GetSsidType(*row);
    Log(ConsoleOnly(L"ssid类型:" + std::to_wstring(kind)));

    // A name the profile's XML can carry: the profile is stored, given user
    // data and connected under this one name.
    const std::wstring profileName = ProfileNameFor(row->ssid);
    ProfileValues values;
    values.name = profileName;
    values.ssidHex = SsidHexForProfile(row->ssid, m_request.ssidBytes, m_request.ssidLength);
    values.serverValidation = &m_request.serverValidation;
    values.password = m_request.password.Copy();
    CSecretString profile;
    const bool fits = FillProfileTemplate(kind, values, kProfileTextChars, profile.Buffer());

    DWORD rc = ERROR_SUCCESS;
    DWORD reason = 0xFFFFFFFF;
    CWlanClientHandle client;
    if (fits) {
        values.password = MaskPassword(m_request.password.str());
        std::wstring masked;
        FillProfileTemplate(kind, values, SIZE_MAX, masked);
        Log(FileOnly(masked));

        rc = client.Open();
        if (rc != ERROR_SUCCESS) {
            Log({L"打开wifi失败", L"打开wifi失败:" + std::to_wstring(rc)});
            ReportConnect(FALSE, kStatusClientOpenFailed);
            return FALSE;
        }
        if (StopRequested()) return FALSE;
        rc = WlanSetProfile(client.Get(), &m_interfaceGuid, 0, profile.c_str(), nullptr, TRUE,
                            nullptr, &reason);
    } else {
        // A profile that does not fit its buffer is never cut short: it fails
        // the way a profile the service refused does.
        rc = ERROR_INSUFFICIENT_BUFFER;
    }
    profile.clear();
    if (rc != ERROR_SUCCESS) {
        wchar_t reasonText[255] = {};
        WlanReasonCodeToString(reason, 255, reasonText, nullptr);
        reasonText[254] = L'\0';
        Log({L"创建连接失败", L"WlanSetProfile 失败:" + std::wstring(reasonText)});
        Log(ConsoleOnly(L"WlanSetProfile 失败码:" + std::to_wstring(rc) + L",reason=" + std::to_wstring(reason)));
        return FALSE;
    }
    if (kind == kProfileEnterprise && !StopRequested()) SetEapUserData(client.Get(), profileName);
    return TRUE;
}

BOOL CConnectAttempt::SetEapUserData(HANDLE hClient, const std::wstring& ssid)
{
    Log(ConsoleOnly(L"设置用户数据ssid:" + ssid));
    CSecretString credentials;
    DWORD rc = ERROR_INSUFFICIENT_BUFFER;
    if (FillCredentialsTemplate(ssid, m_request.account, m_request.password.str(), kCredentialsTextChars,
                                credentials.Buffer())) {
        rc = WlanSetProfileEapXmlUserData(hClient, &m_interfaceGuid, ssid.c_str(), 0,
                                          credentials.c_str(), nullptr);
    }
    credentials.clear();
    if (rc != ERROR_SUCCESS) {
        // Bounded by construction: a prefix and one number.
        const std::wstring error =
            L"设置PEAP用户数据失败,错误值：" + std::to_wstring(static_cast<int>(rc));
        Log({L"设置PEAP用户数据失败" + error, L"WlanSetProfileEapXmlUserData 失败:" + std::to_wstring(rc)});
        std::wstring masked;
        FillCredentialsTemplate(ssid, m_request.account, MaskPassword(m_request.password.str()), SIZE_MAX,
                                masked);
        Log(ConsoleOnly(L"WlanSetProfileEapXmlUserData 内容:" + masked));
        ReportConnect(FALSE, kStatusCredentialsNotSet);
    }
    return TRUE;
}

// The manager's own forms of the profile step run it for the request held in
// the manager, on the calling thread.
BOOL CWlanManager::ConnectionFromTemp()
{
    CConnectAttempt attempt(MakeConnectRequest(), m_pListener, m_logFile);
    attempt.SetInterfaceGuid(m_interfaceGuid);
    return attempt.ConnectionFromTemp();
}

BOOL CWlanManager::SetEapUserData(HANDLE hClient, const std::wstring& ssid)
{
    CConnectAttempt attempt(MakeConnectRequest(), m_pListener, m_logFile);
    attempt.SetInterfaceGuid(m_interfaceGuid);
    return attempt.SetEapUserData(hClient, ssid);
}
