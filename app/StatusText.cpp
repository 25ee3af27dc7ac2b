#include "app/StatusText.h"

#include <windows.h>

#include "app/ServiceErrorText.h"
#include "wlan/WlanConnectionListener.h"

const wchar_t* StatusText(int code)
{
    switch (code) {
    case kStatusAdapterStopped: return L"网卡停止 ";
    case kStatusClientOpenFailed: return L"连接无线网卡失败";
    case kStatusAdapterConnecting: return L"无线网卡在连接中...";
    case kStatusAdapterDisconnecting: return L"无线网卡在断开中...";
    case kStatusStateUnknown: return L"未知错误...";
    case kStatusAdapterDisabled: return L"无线网卡被禁用...";
    case kStatusAuthenticating: return L"身份验证中...";
    case kStatusAccessDenied: return L"访问拒绝...";
    case kStatusNoAdapter: return L"找不到可用的无线网卡...";
    case kStatusNetworkNotListed: return L"刷新无线网络失败...";
    case kStatusRefreshFailed: return L"刷新无线网络失败...";
    case kStatusCredentialsNotSet: return L"设置wifi连接属性失败..";
    case kStatusProfileNotLoaded: return L"加载wifi连接属性失败..";
    case kStatusConnectTimeout: return L"连接ssid超时... ";
    case kStatusProfileRefused: return L"无线配置写入失败...";
    case kStatusCredentialsRefused: return L"认证失败，请检查帐号和密码";
    case kStatusServerNotTrusted: return L"认证服务器的证书未通过验证，这可能不是本单位的网络。请联系网络管理员";
    case kStatusServerNoAnswer: return L"认证服务器没有响应，请稍后再试";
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

std::wstring FailureText(int code)
{
    if (const wchar_t* text = StatusText(code)) return text;
    // 0 (the interface of a logout is gone) says that no usable adapter is
    // there, as code 10 does.
    if (code == kStatusNoInterfaceGuid) return StatusText(kStatusNoAdapter);
    return ServiceErrorText(code);
}

const wchar_t* BadWpa3PassPhraseText()
{
    return L"密码格式不正确：WPA3 无线网络的密码应为8到63个字符";
}

std::wstring OtherMethodInstalledText(const std::wstring& methodName)
{
    return L"此网络已由其他程序配置（" + methodName + L"），本工具不会更改它。请在 Windows 的网络列表中连接";
}
