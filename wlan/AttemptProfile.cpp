// The profile step of an attempt: the profile for the chosen network and, for
// an enterprise network, the user's PEAP credentials.

#include "win/CredentialGuard.h"
#include "win/WlanSdkNames.h"
#include "wlan/ConnectAttempt.h"
#include "wlan/InstalledProfile.h"
#include "wlan/ProfileDecision.h"
#include "wlan/ReasonText.h"

CConnectAttempt::StepEnd CConnectAttempt::WriteProfile(const GUID& interfaceGuid)
{
    m_interfaceGuid = interfaceGuid;
    ProfilePlan plan;
    const StepEnd planned = PlanProfile(plan);
    if (!planned.GoesOn()) return planned;

    CWlanClientHandle client;
    const DWORD rc = client.Open();
    if (rc != ERROR_SUCCESS) {
        Log({L"打开wifi失败", L"打开wifi失败:" + std::to_wstring(rc)});
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::ClientOpenFailed));
    }
    if (StopRequested()) return StepEnd::Stopped();

    const InstalledProfileFacts installed = ReadInstalledProfile(client.Get());
    const bool enterprise = plan.choice.kind == kProfileEnterprise;
    const ProfileDecision decision = DecideProfile(installed, enterprise);
    if (decision.action == ProfileDecision::Action::LeaveOtherMethod) return LeaveOtherMethod(installed);
    if (decision.action == ProfileDecision::Action::UseInstalled) {
        Log(ConsoleOnly(L"ConnectionFromTemp 组策略配置,不改写:" + m_profileName));
        return decision.setCredentials ? SetCredentials(client.Get()) : StepEnd::GoOn();
    }
    const ServerChecks withThumbprints = WithStoredThumbprints(m_request.checks.server, installed.serverChecks);
    if (decision.keepServerChecks) plan.values.serverChecks = &installed.serverChecks;
    else if (installed.keepThumbprints) plan.values.serverChecks = &withThumbprints;
    const DWORD stored = WriteOurProfile(client.Get(), plan, decision);
    if (stored == ERROR_SUCCESS && installed.absent && m_request.recorder)
        m_request.recorder->ProfileAdded({m_profileName, m_interfaceGuid, (m_storedFlags & WLAN_PROFILE_USER) != 0});
    if (StopRequested()) return StepEnd::Stopped();
    if (stored == ERROR_SUCCESS) return decision.setCredentials ? SetCredentials(client.Get()) : StepEnd::GoOn();
    if (DecideAfterRefusedWrite(installed, enterprise) == RefusedWrite::UseInstalled) {
        Log({L"使用已安装的配置:" + m_profileName, L"ConnectionFromTemp 无法改写,使用已安装的配置:" + m_profileName});
        return SetCredentials(client.Get());
    }
    // Connecting now would fail with a code that says nothing, or use an
    // older profile of the name.
    return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::ProfileRefused));
}

// The service's answer to the tool's profile, its failure logged. A profile
// that does not fit its buffer is never cut short and fails the way one the
// service refused does.
DWORD CConnectAttempt::WriteOurProfile(HANDLE client, ProfilePlan& plan, const ProfileDecision& decision)
{
    CSecretString xml;
    DWORD reason = 0xFFFFFFFF;
    DWORD stored = ERROR_INSUFFICIENT_BUFFER;
    if (BuildProfileXml(plan, xml)) {
        if (StopRequested()) return ERROR_CANCELLED;
        stored = StoreProfile(client, xml, decision, reason);
    }
    xml.clear();
    if (stored == ERROR_SUCCESS) return stored;
    const std::wstring reasonText = ReasonCodeText(reason, 254);
    Log({L"创建连接失败", L"WlanSetProfile 失败:" + reasonText});
    Log(FileOnly(reasonText));
    Log(ConsoleOnly(L"WlanSetProfile 失败码:" + std::to_wstring(stored) + L",reason=" + std::to_wstring(reason)));
    return stored;
}

// Rewriting an enterprise profile of another method as PEAP would take away
// what its installer set up.
CConnectAttempt::StepEnd CConnectAttempt::LeaveOtherMethod(const InstalledProfileFacts& installed)
{
    const std::wstring name = EapMethodName(installed.facts.method);
    Log({L"已安装的配置使用" + name + L",不改写:" + m_profileName,
         L"ConnectionFromTemp 已安装的配置使用其他认证方式,不改写:" + name});
    return StepEnd::End(AttemptOutcome::OtherMethod(installed.facts.method, name));
}

// Goes on when the profile can be made. Otherwise the network is not known,
// or a check of the login refuses it; the dialog makes the same checks before
// an attempt starts, and one that gets here all the same writes nothing.
CConnectAttempt::StepEnd CConnectAttempt::PlanProfile(ProfilePlan& plan)
{
    const NetworkEntry& row = m_request.network;
    if (!m_request.networkListed || NetworkName().empty()) {
        Log({L"找不到所选的ssid", L"ConnectionFromTemp 找不到所选的ssid "});
        return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::NetworkNotListed));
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
        if (checks.visitor) Log(ConsoleOnly(L"ConnectionFromTemp 访客帐号,不使用单位配置文件的服务器验证"));
    }
    return StepEnd::GoOn();
}

// A refused login ends the attempt with the refusal's own line and report.
CConnectAttempt::StepEnd CConnectAttempt::RefuseLogin(LoginRefusal refusal)
{
    switch (refusal) {
    case LoginRefusal::UnsupportedNetwork:
        Log({L"不支持该无线网络的认证方式", L"ConnectionFromTemp 不支持的认证方式:" + m_request.network.authText});
        break;
    case LoginRefusal::AccountRealm:
        Log({L"帐号不是本单位的形式", L"ConnectionFromTemp 帐号不带单位的域:" + m_request.checks.requiredRealm});
        return StepEnd::End(AttemptOutcome::Refused(refusal, m_request.checks.requiredRealm));
    case LoginRefusal::BadPassPhrase:
    case LoginRefusal::BadWpa3PassPhrase:
        Log({L"无线网络密码格式不正确", L"ConnectionFromTemp 无线网络密码格式不正确"});
        break;
    }
    return StepEnd::End(AttemptOutcome::Refused(refusal));
}

InstalledProfileFacts CConnectAttempt::ReadInstalledProfile(HANDLE client)
{
    InstalledProfileFacts installed;
    DWORD flags = 0;
    CWlanMemory<WCHAR> xml;
    const DWORD rc =
        WlanGetProfile(client, &m_interfaceGuid, m_profileName.c_str(), nullptr, xml.Receive(), &flags, nullptr);
    if (rc != ERROR_SUCCESS) {
        installed.absent = rc == ERROR_NOT_FOUND;
        return installed;
    }
    installed.found = true;
    installed.perUser = (flags & WLAN_PROFILE_USER) != 0;
    installed.groupPolicy = (flags & WLAN_PROFILE_GROUP_POLICY) != 0;
    if (xml) installed.facts = ReadStoredProfileFacts(xml.Get());
    if (installed.facts.methodNamed) {
        Log(ConsoleOnly(L"ConnectionFromTemp 已安装配置的认证方式:" + EapMethodName(installed.facts.method) +
                        ((flags & WLAN_PROFILE_USER) ? L",当前用户" : L",所有用户")));
    }
    // The tool's own settings, when there are any, win over what is stored;
    // where they name no roots, the thumbprints Windows learned stay.
    const NetworkChecks& checks = m_request.checks;
    if (xml && ChooseProfile(m_request.network).kind == kProfileEnterprise &&
        (!checks.overridesStoredChecks || checks.keepStoredThumbprints) &&
        StoredServerChecks(xml.Get(), installed.serverChecks)) {
        if (!checks.overridesStoredChecks) {
            Log(ConsoleOnly(L"ConnectionFromTemp 保留已安装配置的服务器验证:" + installed.serverChecks.serverNames));
            installed.keepServerChecks = true;
        } else if (!installed.serverChecks.trustedRootCAs.empty()) {
            Log(ConsoleOnly(L"ConnectionFromTemp 保留已安装配置的证书指纹:" +
                            std::to_wstring(installed.serverChecks.trustedRootCAs.size())));
            installed.keepThumbprints = true;
        }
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

DWORD CConnectAttempt::StoreProfile(HANDLE client, const CSecretString& xml, const ProfileDecision& decision,
                                    DWORD& reason)
{
    const DWORD flags = decision.asPerUser ? WLAN_PROFILE_USER : 0;
    if (flags != 0) Log(ConsoleOnly(L"WlanSetProfile 改写当前用户配置"));
    m_storedFlags = flags;
    DWORD rc = WlanSetProfile(client, &m_interfaceGuid, flags, xml.c_str(), nullptr, TRUE, nullptr, &reason);
    if (rc == ERROR_ACCESS_DENIED && decision.perUserWhenDenied && !StopRequested()) {
        Log(ConsoleOnly(L"WlanSetProfile 无权写入所有用户配置,改写当前用户配置"));
        reason = 0xFFFFFFFF;
        rc = WlanSetProfile(client, &m_interfaceGuid, WLAN_PROFILE_USER, xml.c_str(), nullptr, TRUE, nullptr, &reason);
        m_storedFlags = WLAN_PROFILE_USER;
    }
    return rc;
}

// Windows takes the credentials and still will not sign in with them: the
// user is to type them into its own prompt, and is told so.
void CConnectAttempt::NoteCredentialGuard()
{
    if (CredentialGuardState() != CredentialGuard::Running) return;
    m_credentialGuard = true;
    Log(SameOnBoth(L"Credential Guard 已启用：Windows 不会使用保存的密码，需在 Windows 的登录提示中输入帐号 " +
                   m_request.account + L" 和密码\n"));
}

// Credentials the service refused end the attempt: a connection made without
// them would use whatever was stored for the profile before.
CConnectAttempt::StepEnd CConnectAttempt::SetCredentials(HANDLE client)
{
    if (StopRequested()) return StepEnd::Stopped();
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
    if (rc == ERROR_SUCCESS) {
        NoteCredentialGuard();
        return StepEnd::GoOn();
    }
    const std::wstring error = L"设置PEAP用户数据失败,错误值：" + std::to_wstring(static_cast<int>(rc));
    Log({L"设置PEAP用户数据失败" + error, L"WlanSetProfileEapXmlUserData 失败:" + std::to_wstring(rc)});
    std::wstring masked;
    FillCredentialsTemplate(routing, m_request.account, MaskPassword(m_request.password.str()), SIZE_MAX, masked);
    Log(ConsoleOnly(L"WlanSetProfileEapXmlUserData 内容:" + masked));
    return StepEnd::End(AttemptOutcome::Of(AttemptOutcome::Kind::CredentialsNotSet));
}
