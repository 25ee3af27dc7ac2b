// The floor of the start-up figures: a bare Win32 dialog of the login
// dialog's size whose two combo boxes get the same numbers of rows, with no
// wireless service, no account store and no log behind them.
//
//   orvane_bench_floor.exe <network rows> <account rows>

#include <windows.h>

#include <cwchar>
#include <cstdlib>

#include "tools/bench/FloorResource.h"

namespace {

struct Rows {
    int networks = 0;
    int accounts = 0;
};

void Fill(HWND combo, const wchar_t* stem, int rows)
{
    for (int i = 0; i < rows; ++i) {
        wchar_t text[32];
        swprintf(text, 32, L"%ls-%04d", stem, i);
        SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

INT_PTR CALLBACK FloorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const Rows* rows = reinterpret_cast<const Rows*>(lParam);
        Fill(GetDlgItem(dialog, IDC_FLOOR_NETWORKS), L"Net", rows->networks);
        Fill(GetDlgItem(dialog, IDC_FLOOR_ACCOUNTS), L"user", rows->accounts);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    Rows rows;
    if (__argc >= 3) {
        rows.networks = _wtoi(__wargv[1]);
        rows.accounts = _wtoi(__wargv[2]);
    }
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_FLOOR), nullptr, FloorProc, reinterpret_cast<LPARAM>(&rows));
    return 0;
}
