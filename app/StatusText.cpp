#include "app/StatusText.h"

const wchar_t* StatusText(int code)
{
    switch (code) {
    case 2: return L"网卡停止 ";
    case 3: return L"连接无线网卡失败";
    case 4: return L"无线网卡在连接中...";
    case 5: return L"无线网卡在断开中...";
    case 6: return L"未知错误...";
    case 7: return L"无线网卡被禁用...";
    case 8: return L"身份验证中...";
    case 9: return L"访问拒绝...";
    case 10: return L"找不到可用的无线网卡...";
    case 11: return L"刷新无线网络失败...";
    case 12: return L"刷新无线网络失败...";
    case 13: return L"设置wifi连接属性失败..";
    case 14: return L"加载wifi连接属性失败..";
    case 15: return L"连接ssid超时... ";
    case 17: return L"认证失败，请检查帐号和密码";
    case 87: return L"参数错误..";
    case 5023: return L"请求错误..";
    default: return nullptr;
    }
}
