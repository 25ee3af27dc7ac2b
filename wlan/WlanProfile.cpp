// The profile step of an attempt: the profile for the chosen network and, for
// an enterprise network, the user's PEAP credentials.

#include <cwchar>
#include <utility>
#include <vector>

#include "win/WlanSdkNames.h"
#include "wlan/ConnectAttempt.h"
#include "wlan/ProfileChoice.h"
#include "wlan/ProfileTemplates.h"
#include "wlan/WlanManager.h"

CWlanManager::LoginCheck CWlanManager::CheckLogin(const std::wstring& ssidText, const std::wstring& password) const
{
    const int row = FindNetworkRow(ssidText);
    // A network not in the list is the attempt's to report (code 11).
    if (row < 0) return kLoginOk;
    const int kind = ChooseProfile(m_ansiNetworks[static_cast<size_t>(row)]).kind;
    if (kind == kProfileUnsupported) return kLoginUnsupportedNetwork;
    if (kind == kProfilePersonal && KeyTypeForPassword(password) == nullptr) return kLoginBadPassPhrase;
    return kLoginOk;
}

int CWlanManager::GetSsidType(const NetworkEntry& row)
{
    if (row.authText.find(L"企业") != std::wstring::npos) return kProfileEnterprise;
    if (row.authText.find(L"个人") != std::wstring::npos) return kProfilePersonal;
    return kProfileOpen;
}

namespace {

// The text of the elements with this local name (any prefix) of a profile
// the service returned; entities of the five predefined kinds decoded.
std::vector<std::wstring> ElementTexts(const std::wstring& xml, const std::wstring& localName)
{
    std::vector<std::wstring> texts;
    size_t at = 0;
    while ((at = xml.find(L'<', at)) != std::wstring::npos) {
        ++at;
        size_t end = xml.find_first_of(L" \t\r\n/>", at);
        if (end == std::wstring::npos) break;
        std::wstring tag = xml.substr(at, end - at);
        const size_t colon = tag.find(L':');
        if (colon != std::wstring::npos) tag = tag.substr(colon + 1);
        if (tag != localName) continue;
        const size_t close = xml.find(L'>', end);
        if (close == std::wstring::npos) break;
        if (xml[close - 1] == L'/') {
            texts.emplace_back();
            continue;
        }
        const size_t stop = xml.find(L'<', close);
        if (stop == std::wstring::npos) break;
        std::wstring text = xml.substr(close + 1, stop - close - 1);
        static const std::pair<const wchar_t*, wchar_t> kEntities[] = {
            {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}, {L"&amp;", L'&'}};
        for (const auto& entity : kEntities) {
            size_t k = 0;
            while ((k = text.find(entity.first, k)) != std::wstring::npos) {
                text.replace(k, wcslen(entity.first), 1, entity.second);
                ++k;
            }
        }
        texts.push_back(text);
    }
    return texts;
}

bool TrueText(const std::vector<std::wstring>& texts)
{
    return !texts.empty() && (texts.front() == L"true" || texts.front() == L"1");
}

// The server checks a stored enterprise profile carries, when it names
// servers or roots; an installer's profile of the institution may.
bool StoredServerChecks(const std::wstring& xml, ServerChecks& checks)
{
    const std::vector<std::wstring> names = ElementTexts(xml, L"ServerNames");
    checks = ServerChecks();
    if (!names.empty()) checks.serverNames = names.front();
    for (const std::wstring& root : ElementTexts(xml, L"TrustedRootCA")) {
        if (!root.empty()) checks.trustedRootCAs.push_back(root);
    }
    if (checks.serverNames.empty() && checks.trustedRootCAs.empty()) return false;
    checks.acceptServerName = TrueText(ElementTexts(xml, L"AcceptServerName"));
    checks.disableUserPrompt = TrueText(ElementTexts(xml, L"DisableUserPromptForServerValidation"));
    return true;
}

}  // namespace

BOOL CConnectAttempt::ConnectionFromTemp()
{
    return WriteProfile() == ProfileStep::Written ? TRUE : FALSE;
}

CConnectAttempt::ProfileStep CConnectAttempt::WriteProfile()
{
    const std::wstring& ssid = m_request.ssid;
    if (ssid.empty()) {
        Log({L"找不到所选的ssid", L"ConnectionFromTemp 找不到所选的ssid "});
        ReportConnect(FALSE, kStatusNetworkNotListed);
        return ProfileStep::Failed;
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
        return ProfileStep::Failed;
    }
    Log(ConsoleOnly(L"准备连接wifi:" + row->ssid));
    const ProfileChoice choice = ChooseProfile(*row);
    const int kind = choice.kind;
    Log(ConsoleOnly(L"ssid类型:" + std::to_wstring(kind)));

    // The dialog refuses both cases before an attempt starts; an attempt
    // that gets here all the same writes nothing and does not connect.
    if (kind == kProfileUnsupported) {
        Log({L"不支持该无线网络的认证方式", L"ConnectionFromTemp 不支持的认证方式:" + row->authText});
        ReportConnect(FALSE, kStatusProfileRefused);
        return ProfileStep::Refused;
    }
    const wchar_t* keyType = kind == kProfilePersonal ? KeyTypeForPassword(m_request.password.str()) : nullptr;
    if (kind == kProfilePersonal && keyType == nullptr) {
        Log({L"无线网络密码格式不正确", L"ConnectionFromTemp 无线网络密码格式不正确"});
        ReportConnect(FALSE, kStatusProfileRefused);
        return ProfileStep::Refused;
    }

    // The network's own bytes: those of the row the user picked, else the
    // row found here.
    const unsigned char* bytes = m_request.ssidLength > 0 ? m_request.ssidBytes : row->ssidBytes;
    const uint32_t length = m_request.ssidLength > 0 ? m_request.ssidLength : row->ssidLength;
    // A name the profile's XML can carry: the profile is stored, given user
    // data and connected under this one name.
    m_profileName = ProfileNameForNetwork(row->ssid, bytes, length);
    ProfileValues values;
    values.name = m_profileName;
    values.ssidHex = SsidHexForProfile(m_profileName, bytes, length);
    values.serverValidation = &m_request.serverValidation;
    values.password = m_request.password.Copy();
    values.authentication = choice.authentication;
    values.encryption = choice.encryption;
    if (keyType != nullptr) values.keyType = keyType;

    CWlanClientHandle client;
    DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) {
        Log({L"打开wifi失败", L"打开wifi失败:" + std::to_wstring(rc)});
        ReportConnect(FALSE, kStatusClientOpenFailed);
        return ProfileStep::Failed;
    }
    if (StopRequested()) return ProfileStep::Failed;

    // Never weaker than what is installed: a profile the group policy holds
    // is used as it is, and an institution's server checks are kept.
    DWORD storedFlags = 0;
    CWlanMemory<WCHAR> stored;
    const DWORD getRc = WlanGetProfile(client.Get(), &m_interfaceGuid, m_profileName.c_str(), nullptr, stored.Receive(),
                                       &storedFlags, nullptr);
    if (getRc == ERROR_SUCCESS && (storedFlags & WLAN_PROFILE_GROUP_POLICY)) {
        Log(ConsoleOnly(L"ConnectionFromTemp 组策略配置,不改写:" + m_profileName));
        if (kind == kProfileEnterprise && !StopRequested()) SetEapUserData(client.Get(), m_profileName);
        return ProfileStep::Written;
    }
    ServerChecks kept;
    const bool ownSettings =
        !m_request.serverValidation.serverNames.empty() || !m_request.serverValidation.trustedRootCAs.empty();
    if (getRc == ERROR_SUCCESS && stored && kind == kProfileEnterprise && !ownSettings &&
        StoredServerChecks(stored.Get(), kept)) {
        Log(ConsoleOnly(L"ConnectionFromTemp 保留已安装配置的服务器验证:" + kept.serverNames));
        values.serverChecks = &kept;
    }
    stored.Reset();

    CSecretString profile;
    DWORD reason = 0xFFFFFFFF;
    if (FillProfileTemplate(kind, values, kProfileTextChars, profile.Buffer())) {
        values.password = MaskPassword(m_request.password.str());
        std::wstring masked;
        FillProfileTemplate(kind, values, SIZE_MAX, masked);
        Log(FileOnly(masked));
        if (StopRequested()) return ProfileStep::Failed;
        rc = WlanSetProfile(client.Get(), &m_interfaceGuid, 0, profile.c_str(), nullptr, TRUE, nullptr, &reason);
        if (rc == ERROR_ACCESS_DENIED && !StopRequested()) {
            // A Wi-Fi policy may let only administrators add profiles for
            // all users ("Native Wifi API Permissions"): this user's own
            // profile serves the login as well.
            Log(ConsoleOnly(L"WlanSetProfile 无权写入所有用户配置,改写当前用户配置"));
            reason = 0xFFFFFFFF;
            rc = WlanSetProfile(client.Get(), &m_interfaceGuid, WLAN_PROFILE_USER, profile.c_str(), nullptr, TRUE,
                                nullptr, &reason);
        }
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
        Log(FileOnly(reasonText));
        Log(ConsoleOnly(L"WlanSetProfile 失败码:" + std::to_wstring(rc) + L",reason=" + std::to_wstring(reason)));
        // A refused profile ends the attempt: connecting now would fail
        // with a code that says nothing, or use an older profile of the name.
        ReportConnect(FALSE, kStatusProfileRefused);
        return ProfileStep::Refused;
    }
    if (kind == kProfileEnterprise && !StopRequested()) SetEapUserData(client.Get(), m_profileName);
    return ProfileStep::Written;
}

BOOL CConnectAttempt::SetEapUserData(HANDLE hClient, const std::wstring& ssid)
{
    Log(ConsoleOnly(L"设置用户数据ssid:" + ssid));
    CSecretString credentials;
    DWORD rc = ERROR_INSUFFICIENT_BUFFER;
    const std::wstring routing = RoutingIdentityFor(m_request.account, ssid);
    if (FillCredentialsTemplate(routing, m_request.account, m_request.password.str(), kCredentialsTextChars,
                                credentials.Buffer())) {
        rc = WlanSetProfileEapXmlUserData(hClient, &m_interfaceGuid, ssid.c_str(), 0, credentials.c_str(), nullptr);
    }
    credentials.clear();
    if (rc != ERROR_SUCCESS) {
        // Bounded by construction: a prefix and one number.
        const std::wstring error = L"设置PEAP用户数据失败,错误值：" + std::to_wstring(static_cast<int>(rc));
        Log({L"设置PEAP用户数据失败" + error, L"WlanSetProfileEapXmlUserData 失败:" + std::to_wstring(rc)});
        std::wstring masked;
        FillCredentialsTemplate(routing, m_request.account, MaskPassword(m_request.password.str()), SIZE_MAX, masked);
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
