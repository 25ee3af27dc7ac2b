#pragma once

// A dialog's message table: a constant array of entries, each naming a
// message (and for WM_COMMAND a control id and notification code) and the
// member function that handles it. A dialog class defines its table as a
// static member and forwards CDialog::OnMessage to DispatchMessageMap.
//
//   const MessageEntry<CMyDlg> CMyDlg::s_messageMap[] = {
//       MessageMap<CMyDlg>::Command<&CMyDlg::OnBnClickedOk>(IDOK, BN_CLICKED),
//       MessageMap<CMyDlg>::Paint<&CMyDlg::OnPaint>(),
//   };

#include <windows.h>

#include <cstddef>

template <class TDialog>
struct MessageEntry {
    UINT message;
    UINT code;  // WM_COMMAND only: notification code
    UINT id;    // WM_COMMAND only: control id
    LRESULT (*call)(TDialog& dialog, WPARAM wParam, LPARAM lParam);
};

template <class T>
struct MessageMap {
    using Entry = MessageEntry<T>;

    // WM_COMMAND from control id with the given notification code.
    template <void (T::*Handler)()>
    static constexpr Entry Command(UINT id, UINT code)
    {
        return Entry{WM_COMMAND, code, id, &CallVoid<Handler>};
    }

    // WM_SYSCOMMAND: handler(command id, lParam).
    template <void (T::*Handler)(UINT, LPARAM)>
    static constexpr Entry SysCommand()
    {
        return Entry{WM_SYSCOMMAND, 0, 0, &CallSysCommand<Handler>};
    }

    // WM_PAINT: handler().
    template <void (T::*Handler)()>
    static constexpr Entry Paint()
    {
        return Entry{WM_PAINT, 0, 0, &CallVoid<Handler>};
    }

    // WM_QUERYDRAGICON: handler() returns the cursor.
    template <HCURSOR (T::*Handler)()>
    static constexpr Entry QueryDragIcon()
    {
        return Entry{WM_QUERYDRAGICON, 0, 0, &CallQueryDragIcon<Handler>};
    }

    // Any other message (custom ones such as WM_USER + n): handler(wParam, lParam).
    template <LRESULT (T::*Handler)(WPARAM, LPARAM)>
    static constexpr Entry Message(UINT message)
    {
        return Entry{message, 0, 0, &CallRaw<Handler>};
    }

private:
    template <void (T::*Handler)()>
    static LRESULT CallVoid(T& dialog, WPARAM, LPARAM)
    {
        (dialog.*Handler)();
        return 0;
    }
    template <void (T::*Handler)(UINT, LPARAM)>
    static LRESULT CallSysCommand(T& dialog, WPARAM wParam, LPARAM lParam)
    {
        (dialog.*Handler)(static_cast<UINT>(wParam), lParam);
        return 0;
    }
    template <HCURSOR (T::*Handler)()>
    static LRESULT CallQueryDragIcon(T& dialog, WPARAM, LPARAM)
    {
        return reinterpret_cast<LRESULT>((dialog.*Handler)());
    }
    template <LRESULT (T::*Handler)(WPARAM, LPARAM)>
    static LRESULT CallRaw(T& dialog, WPARAM wParam, LPARAM lParam)
    {
        return (dialog.*Handler)(wParam, lParam);
    }
};

// Runs the first entry that matches; false when the table has none.
template <class T, size_t N>
bool DispatchMessageMap(const MessageEntry<T> (&map)[N], T& dialog, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result)
{
    for (const MessageEntry<T>& entry : map) {
        if (entry.message != message) {
            continue;
        }
        if (message == WM_COMMAND && (LOWORD(wParam) != entry.id || HIWORD(wParam) != entry.code)) {
            continue;
        }
        result = entry.call(dialog, wParam, lParam);
        return true;
    }
    return false;
}
