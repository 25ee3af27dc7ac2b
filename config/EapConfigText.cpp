#include "config/EapConfigText.h"

std::wstring EapConfigRefusalText(const EapConfigResult& result)
{
    switch (result.status) {
    case EapConfigStatus::Ok:
        return std::wstring();
    case EapConfigStatus::NoPeapMethod:
        return L"该配置文件中没有本工具支持的认证方式（PEAP/MS-CHAPv2）";
    case EapConfigStatus::NoServerCertificate:
        return L"该配置文件没有服务器证书信息，为安全起见不能使用";
    case EapConfigStatus::Malformed:
        return L"配置文件无法读取：第 " + std::to_wstring(result.line) + L" 行，第 " + std::to_wstring(result.column) +
               L" 列";
    case EapConfigStatus::TooLarge:
        return L"配置文件无法读取：文件大于 1 MB";
    case EapConfigStatus::Unreadable:
        break;
    }
    return L"配置文件无法读取：无法打开该文件";
}

std::wstring EapConfigLoadedText(const EapConfig& config, const std::wstring& fileName)
{
    return L"已载入：" + (config.displayName.empty() ? fileName : config.displayName);
}

std::wstring EapConfigHelpdeskText(const EapConfigHelpdesk& helpdesk)
{
    std::wstring contacts;
    for (const std::wstring* part : {&helpdesk.email, &helpdesk.phone, &helpdesk.web}) {
        if (part->empty()) continue;
        if (!contacts.empty()) contacts += L"，";
        contacts += *part;
    }
    return contacts.empty() ? std::wstring() : L"如需帮助：" + contacts;
}

std::wstring EapConfigAccountFormText(const std::wstring& suffix)
{
    return L"帐号应为“用户名@" + suffix + L"”的形式";
}
