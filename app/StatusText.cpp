#include "app/StatusText.h"

const wchar_t* StatusText(AttemptOutcome::Kind kind)
{
    using Kind = AttemptOutcome::Kind;
    switch (kind) {
    case Kind::Connected: return L"认证已通过，请继续访问网络";
    case Kind::AdapterNotReady: return L"网卡停止 ";
    case Kind::ClientOpenFailed: return L"连接无线网卡失败";
    case Kind::AdapterStateUnknown: return L"未知错误...";
    case Kind::AdapterGone: return L"找不到可用的无线网卡...";
    case Kind::NetworkNotListed: return L"刷新无线网络失败...";
    case Kind::CredentialsNotSet: return L"设置wifi连接属性失败..";
    // A drop says what a time-out says: the network did not stay.
    case Kind::TimedOut:
    case Kind::Dropped: return L"连接ssid超时... ";
    case Kind::ProfileRefused: return L"无线配置写入失败...";
    default: return nullptr;
    }
}

const wchar_t* AuthenticationFailureText(FailureKind failure)
{
    switch (failure) {
    case FailureKind::CredentialsRefused: return L"认证失败，请检查帐号和密码";
    case FailureKind::ServerNotTrusted: return L"认证服务器的证书未通过验证，这可能不是本单位的网络。请联系网络管理员";
    case FailureKind::ServerNoAnswer: return L"认证服务器没有响应，请稍后再试";
    default: return nullptr;
    }
}

const wchar_t* UnsupportedNetworkText()
{
    return L"不支持该无线网络的认证方式";
}

const wchar_t* BadPassPhraseText()
{
    return L"密码格式不正确：无线网络密码应为8到63个字符，或64位十六进制密钥";
}

const wchar_t* BadWpa3PassPhraseText()
{
    return L"密码格式不正确：WPA3 无线网络的密码应为8到63个字符";
}

std::wstring OtherMethodInstalledText(const std::wstring& methodName)
{
    return L"此网络已由其他程序配置（" + methodName + L"），本工具不会更改它。请在 Windows 的网络列表中连接";
}
