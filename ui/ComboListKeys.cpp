#include "ui/ComboListKeys.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kSubclassId = 0x0DE1;

struct Target {
    HWND combo;
    HWND window;
    UINT message;
};

LRESULT CALLBACK WatchKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data)
{
    auto* target = reinterpret_cast<Target*>(data);
    if (message == WM_KEYDOWN && wParam == VK_DELETE &&
        ::SendMessageW(target->combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE) {
        const LRESULT row = ::SendMessageW(target->combo, CB_GETCURSEL, 0, 0);
        ::PostMessageW(target->window, target->message, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(target->combo));
        return 0;
    }
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, &WatchKeys, id);
        delete target;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool PostDeleteOnOpenList(HWND combo, HWND target, UINT message)
{
    // A drop-down combo box has its field as a child, which has the focus;
    // a drop-down list takes the keys itself.
    HWND field = ::GetWindow(combo, GW_CHILD);
    HWND watched = field != nullptr ? field : combo;
    auto* data = new Target{combo, target, message};
    if (::SetWindowSubclass(watched, &WatchKeys, kSubclassId, reinterpret_cast<DWORD_PTR>(data))) return true;
    delete data;
    return false;
}
