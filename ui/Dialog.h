#pragma once

// A modal dialog made from a dialog template (DialogBoxParamW), with the
// hooks the tool's dialog overrides: data exchange, initialisation, the
// IDOK/IDCANCEL commands, the end of the window and a message table.

#include <windows.h>

#include "ui/Wnd.h"

// Binds controls to their wrapper members while the dialog initialises.
class CDataExchange {
public:
    explicit CDataExchange(HWND dialog) : m_hDialog(dialog) {}
    HWND m_hDialog;
};

// Attaches control id of the dialog to its wrapper.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
public:
    // language: the template's language among the resources (0: the one
    // the system picks).
    explicit CDialog(UINT templateId, HWND parent = nullptr, LANGID language = 0);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog until EndDialog; the end code, or -1 when the
    // template cannot be made into a window.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result) const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // TRUE lets the system put the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    // IDOK / IDCANCEL commands that the message table does not take: both
    // end the dialog with their id.
    virtual void OnOK();
    virtual void OnCancel();
    // The window is being destroyed (its controls still exist).
    virtual void OnDestroy();
    // The message table of the derived dialog; true when it handled message.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Called from a handler: let the system's default dialog handling run
    // after it, as if the table had no entry for the message.
    void Default();
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
    HWND m_hParent;
    LANGID m_language;
    bool m_bDefault = false;
};
