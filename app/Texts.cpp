#include "app/Texts.h"

#include <cstddef>

namespace {

struct TextRow {
    TextId id;
    const wchar_t* text;
};

// One row per TextId, in the enum's order (checked below).
constexpr TextRow kTexts[] = {
    {TextId::AdapterStopped, L"网卡停止 "},
    {TextId::ClientOpenFailed, L"连接无线网卡失败"},
    {TextId::AdapterConnecting, L"无线网卡在连接中..."},
    {TextId::AdapterDisconnecting, L"无线网卡在断开中..."},
    {TextId::StateUnknown, L"未知错误..."},
    {TextId::AdapterDisabled, L"无线网卡被禁用..."},
    {TextId::Authenticating, L"身份验证中..."},
    {TextId::AccessDenied, L"访问拒绝..."},
    {TextId::NoAdapter, L"找不到可用的无线网卡..."},
    {TextId::NetworkListFailed, L"刷新无线网络失败..."},
    {TextId::CredentialsNotSet, L"设置wifi连接属性失败.."},
    {TextId::ProfileNotLoaded, L"加载wifi连接属性失败.."},
    {TextId::ConnectTimeout, L"连接ssid超时... "},
    {TextId::ProfileRefused, L"无线配置写入失败..."},
    {TextId::CredentialsRefused, L"认证失败，请检查帐号和密码"},
    {TextId::ServerNotTrusted, L"认证服务器的证书未通过验证，这可能不是本单位的网络。请联系网络管理员"},
    {TextId::ServerNoAnswer, L"认证服务器没有响应，请稍后再试"},
    {TextId::ConnectFailed, L"连接失败：{0}"},
    {TextId::LoginSucceeded, L"认证已通过，请继续访问网络"},
    {TextId::NothingToLogOut, L"未通过此程序连接上任何网络"},

    {TextId::InvalidParameter, L"参数错误.."},
    {TextId::InvalidState, L"请求错误.."},
    {TextId::RadioOff, L"无线网卡已关闭，请打开WLAN开关"},
    {TextId::ServiceNotActive, L"WLAN AutoConfig 服务未运行"},
    {TextId::ServiceError, L"操作失败（错误码 {0}）：{1}"},

    {TextId::AskAccount, L"请输入帐号密码"},
    {TextId::UnsupportedNetwork, L"不支持该无线网络的认证方式"},
    {TextId::BadPassPhrase, L"密码格式不正确：无线网络密码应为8到63个字符，或64位十六进制密钥"},
    {TextId::BadWpa3PassPhrase, L"密码格式不正确：WPA3 无线网络的密码应为8到63个字符"},
    {TextId::AccountForm, L"帐号应为“用户名@{0}”的形式"},
    {TextId::OtherMethodInstalled, L"此网络已由其他程序配置（{0}），本工具不会更改它。请在 Windows 的网络列表中连接"},
    {TextId::AccountNotSaved, L"帐号保存失败：{0}"},

    {TextId::NoAdapterListed, L"读取无线网卡失败"},
    {TextId::LocationRefused, L"无法读取附近的无线网络：Windows 未允许本程序使用位置信息。\n"
                              L"请在“设置 > 隐私和安全性 > 位置”中允许桌面应用访问你的位置。\n\n"
                              L"现在打开位置设置吗？"},

    {TextId::OwnerNotice, L"© 2026 Orvane 项目组 · 帐号仅保存在本机"},
    {TextId::Connecting, L"正在连接 {0}…"},
    {TextId::AuthenticatingNotice, L"正在验证身份…"},
    {TextId::WaitingForNetwork, L"正在等待网络可用…"},
    {TextId::WaitingForUser, L"请在 Windows 弹出的网络提示中继续"},

    {TextId::InstitutionLoaded, L"已载入：{0}"},
    {TextId::Helpdesk, L"如需帮助：{0}"},
    {TextId::ListSeparator, L"，"},
    {TextId::NoPeapMethod, L"该配置文件中没有本工具支持的认证方式（PEAP/MS-CHAPv2）"},
    {TextId::NoServerCertificate, L"该配置文件没有服务器证书信息，为安全起见不能使用"},
    {TextId::Malformed, L"配置文件无法读取：第 {0} 行，第 {1} 列"},
    {TextId::TooLarge, L"配置文件无法读取：文件大于 1 MB"},
    {TextId::Unreadable, L"配置文件无法读取：无法打开该文件"},
    {TextId::ReplaceImport, L"已导入过单位配置文件，要用这个文件替换它吗？"},
    {TextId::ImportFailed, L"单位配置文件导入失败：{0}"},
    {TextId::NoImportedFile, L"没有导入的单位配置文件"},
    {TextId::RemoveFailed, L"单位配置文件无法删除：{0}"},
    {TextId::TrustRootsFirst,
     L"为了核对认证服务器确属本单位，需要把本单位的根证书加入您的受信任证书，接下来 Windows 会请您确认。"},
    {TextId::RootNotAdded, L"未添加本单位的根证书，无法核对认证服务器，本次不登录"},
    {TextId::InstitutionFileType, L"单位配置文件 (*.eap-config)"},

    {TextId::AboutMenu, L"关于 Orvane(&A)..."},
    {TextId::ImportMenu, L"导入单位配置文件..."},
    {TextId::RemoveMenu, L"移除单位配置"},
    {TextId::TrayTip, L"无线连接工具"},
};

constexpr bool RowsInOrder()
{
    for (size_t i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i)
        if (static_cast<size_t>(kTexts[i].id) != i) return false;
    return static_cast<size_t>(TextId::TrayTip) + 1 == sizeof kTexts / sizeof kTexts[0];
}
static_assert(RowsInOrder(), "one row per TextId, in the enum's order, the last one last");

}  // namespace

const wchar_t* Text(TextId id)
{
    return kTexts[static_cast<size_t>(id)].text;
}

std::wstring Text(TextId id, std::initializer_list<std::wstring> values)
{
    std::wstring text;
    for (const wchar_t* p = Text(id); *p != L'\0'; ++p) {
        const bool place = p[0] == L'{' && p[1] >= L'0' && p[1] <= L'9' && p[2] == L'}';
        const size_t index = place ? static_cast<size_t>(p[1] - L'0') : values.size();
        if (index < values.size()) {
            text += values.begin()[index];
            p += 2;
        } else {
            text += *p;
        }
    }
    return text;
}
