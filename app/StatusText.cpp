#include "app/StatusText.h"

#include <windows.h>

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
    // Two errors of the wireless service that are passed on unchanged.
    case ERROR_INVALID_PARAMETER: return L"参数错误..";
    case ERROR_INVALID_STATE: return L"请求错误..";
    default: return nullptr;
    }
}
