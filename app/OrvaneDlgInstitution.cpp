// The institution's settings file: loaded at start-up from beside the
// program, shown on the notice line, and its realm and helpdesk in the
// messages.

#include <memory>

#include "app/OrvaneDlg.h"
#include "app/StatusText.h"
#include "config/DataFolder.h"
#include "config/EapConfigReader.h"
#include "config/EapConfigText.h"
#include "config/InstitutionFile.h"
#include "ui/MessageBox.h"

void COrvaneDlg::LoadInstitution()
{
    const std::wstring path = FindInstitutionFile(ExecutableFolder());
    if (path.empty()) return;
    const std::wstring fileName = path.substr(path.find_last_of(L'\\') + 1);
    EapConfigResult result = ReadEapConfigFile(path, UserLanguageTag());
    if (result.status != EapConfigStatus::Ok) {
        const std::wstring reason = EapConfigRefusalText(result);
        m_log->Write({L"单位配置文件未载入:" + fileName + L"\n", L"LoadInstitution " + fileName + L":" + reason});
        ShowMessage(reason.c_str());
        return;
    }
    m_institutionNotice = EapConfigLoadedText(result.config, fileName);
    std::wstring networks;
    for (const std::wstring& ssid : result.config.ssids) networks += (networks.empty() ? L"" : L",") + ssid;
    m_log->Write({L"已载入单位配置文件:" + fileName + L"\n",
                  L"LoadInstitution " + fileName + L" 网络:" + networks + L" 服务器:" + result.config.ServerNames()});
    m_wlanManager.SetInstitution(std::make_shared<const EapConfig>(std::move(result.config)));
}

std::wstring COrvaneDlg::FailureMessage(int code) const
{
    const EapConfig* institution = m_wlanManager.Institution();
    if (code == kStatusAccountRealm && institution) return EapConfigAccountFormText(institution->innerIdentitySuffix);
    std::wstring text = FailureText(code);
    const bool dot1x =
        code == kStatusCredentialsRefused || code == kStatusServerNotTrusted || code == kStatusServerNoAnswer;
    if (dot1x && institution) {
        const std::wstring help = EapConfigHelpdeskText(institution->helpdesk);
        if (!help.empty()) text += L"\n" + help;
    }
    return text;
}
