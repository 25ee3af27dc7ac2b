// The profile step of an attempt: the profile for the chosen network and, for
// an enterprise network, the user's PEAP credentials.

#include "win/WlanSdkNames.h"
#include "wlan/ConnectAttempt.h"
#include "wlan/InstalledProfile.h"
#include "wlan/ReasonText.h"

CConnectAttempt::ProfileStep CConnectAttempt::WriteProfile(const GUID& interfaceGuid)
{
    m_interfaceGuid = interfaceGuid;
    ProfilePlan plan;
    const ProfileStep planned = PlanProfile(plan);
    if (planned != ProfileStep::Written) return planned;

    CWlanClientHandle client;
    const DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) {
        Log({L"打开wifi失败", L"打开wifi失败:" + std::to_wstring(rc)});
        ReportConnect(FALSE, kStatusClientOpenFailed);
        return ProfileStep::Failed;
    }
    if (StopRequested()) return ProfileStep::Failed;

    // Never weaker than what is installed: a profile the group policy holds
    // is used as it is, another EAP method is left alone, and an
    // institution's server checks are kept.
    const InstalledProfile installed = ReadInstalledProfile(client.Get());
    const bool enterprise = plan.choice.kind == kProfileEnterprise;
    if (installed.groupPolicy) {
        Log(ConsoleOnly(L"ConnectionFromTemp 组策略配置,不改写:" + m_profileName));
        if (enterprise && !StopRequested()) SetCredentials(client.Get());
        return ProfileStep::Written;
    }
    if (installed.found && installed.facts.enterprise && !IsPeapMsChapV2(installed.facts)) {
        return LeaveOtherMethod(installed);
    }
    if (installed.keepServerChecks) plan.values.serverChecks = &installed.serverChecks;

    CSecretString xml;
    DWORD reason = 0xFFFFFFFF;
    DWORD stored = ERROR_INSUFFICIENT_BUFFER;
    if (BuildProfileXml(plan, xml)) {
        if (StopRequested()) return ProfileStep::Failed;
        stored = StoreProfile(client.Get(), xml, installed, reason);
    }
    xml.clear();
    if (stored != ERROR_SUCCESS) {
        const std::wstring reasonText = ReasonCodeText(reason, 254);
        Log({L"创建连接失败", L"WlanSetProfile 失败:" + reasonText});
        Log(FileOnly(reasonText));
        Log(ConsoleOnly(L"WlanSetProfile 失败码:" + std::to_wstring(stored) + L",reason=" + std::to_wstring(reason)));
        if (enterprise && installed.found && installed.facts.enterprise) {
            // A PEAP / MS-CHAP v2 profile this user may not rewrite (an
            // administrator's, or one of the other type): it serves as it
            // is, with this user's credentials, as a group policy's does.
            Log({L"使用已安装的配置:" + m_profileName, L"ConnectionFromTemp 无法改写,使用已安装的配置:" + m_profileName});
            if (!StopRequested()) SetCredentials(client.Get());
            return ProfileStep::Written;
        }
        // A refused profile ends the attempt: connecting now would fail
        // with a code that says nothing, or use an older profile of the name.
        ReportConnect(FALSE, kStatusProfileRefused);
        return ProfileStep::Refused;
    }
    if (enterprise && !StopRequested()) SetCredentials(client.Get());
    return ProfileStep::Written;
}

// An enterprise profile of another method (an institution's EAP-TTLS or
// EAP-TLS "eduroam") works with what its installer set up: certificates,
// trusted roots, an identity the tool knows nothing of. Rewriting it as PEAP
// would take all that away, so nothing is written and nothing connected.
CConnectAttempt::ProfileStep CConnectAttempt::LeaveOtherMethod(const InstalledProfile& installed)
{
    const std::wstring name = EapMethodName(installed.facts.method);
    Log({L"已安装的配置使用" + name + L",不改写:" + m_profileName,
         L"ConnectionFromTemp 已安装的配置使用其他认证方式,不改写:" + name});
    AttemptReport report;
    report.kind = AttemptReport::Kind::OtherMethod;
    report.methodName = name;
    Report(report);
    return ProfileStep::Refused;
}

// Written when the profile can be made. Otherwise the network is not known
// (Failed: reported as code 11, the attempt goes on), or the login's checks
// refuse it (Refused, the attempt ends). The dialog asks the same checks
// before an attempt starts; one that gets here all the same writes nothing
// and does not connect.
CConnectAttempt::ProfileStep CConnectAttempt::PlanProfile(ProfilePlan& plan)
{
    const NetworkEntry& row = m_request.network;
    if (!m_request.networkListed || NetworkName().empty()) {
        Log({L"找不到所选的ssid", L"ConnectionFromTemp 找不到所选的ssid "});
        ReportConnect(FALSE, kStatusNetworkNotListed);
        return ProfileStep::Failed;
    }
    Log(ConsoleOnly(L"准备连接wifi:" + NetworkName()));
    plan.choice = ChooseProfile(row);
    const int kind = plan.choice.kind;
    Log(ConsoleOnly(L"ssid类型:" + std::to_wstring(kind)));
    const NetworkChecks& checks = m_request.checks;
    const std::optional<LoginRefusal> refusal = CheckLogin(&row, m_request.password.str(), m_request.account, checks);
    if (refusal) return RefuseLogin(*refusal);
    if (kind == kProfilePersonal)
        plan.keyType = KeyTypeForPassword(m_request.password.str(), plan.choice.passPhraseOnly);

    // A name the profile's XML can carry: the profile is stored, given user
    // data and connected under this one name.
    m_profileName = ProfileNameForNetwork(NetworkName(), row.ssidBytes, row.ssidLength);
    ProfileValues& values = plan.values;
    values.name = m_profileName;
    values.ssidHex = SsidHexForProfile(m_profileName, row.ssidBytes, row.ssidLength);
    values.serverChecks = &checks.server;
    values.authentication = plan.choice.authentication;
    values.encryption = plan.choice.encryption;
    if (plan.keyType != nullptr) values.keyType = plan.keyType;
    values.nonBroadcast = !row.seenInRange;
    if (kind == kProfileEnterprise) {
        values.identityPrivacy = checks.identityPrivacy;
        values.anonymousUserName = checks.anonymousUserName;
        if (checks.institutionNetwork)
            Log(ConsoleOnly(L"ConnectionFromTemp 使用单位配置文件的服务器验证:" + checks.server.serverNames));
    }
    return ProfileStep::Written;
}

// A refused login ends the attempt with the refusal's own line and report.
CConnectAttempt::ProfileStep CConnectAttempt::RefuseLogin(LoginRefusal refusal)
{
    switch (refusal) {
    case LoginRefusal::UnsupportedNetwork:
        Log({L"不支持该无线网络的认证方式", L"ConnectionFromTemp 不支持的认证方式:" + m_request.network.authText});
        ReportConnect(FALSE, kStatusProfileRefused);
        break;
    case LoginRefusal::AccountRealm:
        Log({L"帐号不是本单位的形式", L"ConnectionFromTemp 帐号不带单位的域:" + m_request.checks.requiredRealm});
        ReportConnect(FALSE, kStatusAccountRealm);
        break;
    case LoginRefusal::BadPassPhrase:
    case LoginRefusal::BadWpa3PassPhrase:
        Log({L"无线网络密码格式不正确", L"ConnectionFromTemp 无线网络密码格式不正确"});
        ReportConnect(FALSE, kStatusProfileRefused);
        break;
    }
    return ProfileStep::Refused;
}

CConnectAttempt::InstalledProfile CConnectAttempt::ReadInstalledProfile(HANDLE client)
{
    InstalledProfile installed;
    DWORD flags = 0;
    CWlanMemory<WCHAR> xml;
    const DWORD rc =
        WlanGetProfile(client, &m_interfaceGuid, m_profileName.c_str(), nullptr, xml.Receive(), &flags, nullptr);
    if (rc != ERROR_SUCCESS) return installed;
    installed.found = true;
    installed.flags = flags;
    installed.groupPolicy = (flags & WLAN_PROFILE_GROUP_POLICY) != 0;
    if (xml) installed.facts = ReadStoredProfileFacts(xml.Get());
    if (installed.facts.methodNamed) {
        Log(ConsoleOnly(L"ConnectionFromTemp 已安装配置的认证方式:" + EapMethodName(installed.facts.method) +
                        ((flags & WLAN_PROFILE_USER) ? L",当前用户" : L",所有用户")));
    }
    // The tool's own settings, when there are any, win over what is stored.
    if (xml && ChooseProfile(m_request.network).kind == kProfileEnterprise && !m_request.checks.overridesStoredChecks &&
        StoredServerChecks(xml.Get(), installed.serverChecks)) {
        Log(ConsoleOnly(L"ConnectionFromTemp 保留已安装配置的服务器验证:" + installed.serverChecks.serverNames));
        installed.keepServerChecks = true;
    }
    return installed;
}

// The profile's text, and its masked form in the log. False when it does not
// fit its buffer: it is never cut short, and fails the way a profile the
// service refused does.
bool CConnectAttempt::BuildProfileXml(ProfilePlan& plan, CSecretString& xml)
{
    ProfileValues& values = plan.values;
    values.password = m_request.password.Copy();
    if (!FillProfileTemplate(plan.choice.kind, values, kProfileTextChars, xml.Buffer())) return false;
    values.password = MaskPassword(m_request.password.str());
    std::wstring masked;
    FillProfileTemplate(plan.choice.kind, values, SIZE_MAX, masked);
    values.password.clear();
    Log(FileOnly(masked));
    return true;
}

// A stored profile is rewritten as the type it is: WlanSetProfile does not
// overwrite a profile of the other type (all-user against per-user) and
// returns ERROR_ALREADY_EXISTS instead. A new one is written for all users,
// or, where a Wi-Fi policy lets only administrators add those ("Native Wifi
// API Permissions"), as this user's own.
DWORD CConnectAttempt::StoreProfile(HANDLE client, const CSecretString& xml, const InstalledProfile& installed,
                                    DWORD& reason)
{
    const DWORD flags = installed.found ? (installed.flags & WLAN_PROFILE_USER) : 0;
    if (flags != 0) Log(ConsoleOnly(L"WlanSetProfile 改写当前用户配置"));
    DWORD rc = WlanSetProfile(client, &m_interfaceGuid, flags, xml.c_str(), nullptr, TRUE, nullptr, &reason);
    if (rc == ERROR_ACCESS_DENIED && !installed.found && !StopRequested()) {
        Log(ConsoleOnly(L"WlanSetProfile 无权写入所有用户配置,改写当前用户配置"));
        reason = 0xFFFFFFFF;
        rc = WlanSetProfile(client, &m_interfaceGuid, WLAN_PROFILE_USER, xml.c_str(), nullptr, TRUE, nullptr, &reason);
    }
    return rc;
}

void CConnectAttempt::SetCredentials(HANDLE client)
{
    Log(ConsoleOnly(L"设置用户数据ssid:" + m_profileName));
    CSecretString credentials;
    DWORD rc = ERROR_INSUFFICIENT_BUFFER;
    const std::wstring routing = RoutingIdentityFor(m_request.account, m_profileName);
    if (FillCredentialsTemplate(routing, m_request.account, m_request.password.str(), kCredentialsTextChars,
                                credentials.Buffer())) {
        rc = WlanSetProfileEapXmlUserData(client, &m_interfaceGuid, m_profileName.c_str(), 0, credentials.c_str(),
                                          nullptr);
    }
    credentials.clear();
    if (rc == ERROR_SUCCESS) return;
    const std::wstring error = L"设置PEAP用户数据失败,错误值：" + std::to_wstring(static_cast<int>(rc));
    Log({L"设置PEAP用户数据失败" + error, L"WlanSetProfileEapXmlUserData 失败:" + std::to_wstring(rc)});
    std::wstring masked;
    FillCredentialsTemplate(routing, m_request.account, MaskPassword(m_request.password.str()), SIZE_MAX, masked);
    Log(ConsoleOnly(L"WlanSetProfileEapXmlUserData 内容:" + masked));
    ReportConnect(FALSE, kStatusCredentialsNotSet);
}
