#include "ui/Dialog.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    control.Attach(::GetDlgItem(pDX->m_hDialog, id));
}

CDialog::CDialog(UINT templateId, HWND parent, LANGID language)
    : m_templateId(templateId), m_hParent(parent), m_language(language)
{
}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    // A template in the asked language, else the one FindResource picks:
    // the thread's UI language would also choose for the system's own texts.
    HRSRC info = m_language != 0
                     ? ::FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(m_templateId), m_language)
                     : nullptr;
    const void* bytes = info != nullptr ? ::LockResource(::LoadResource(module, info)) : nullptr;
    const INT_PTR result =
        bytes != nullptr
            ? ::DialogBoxIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(bytes), m_hParent, &CDialog::DialogProc,
                                        self)
            : ::DialogBoxParamW(module, MAKEINTRESOURCEW(m_templateId), m_hParent, &CDialog::DialogProc, self);
    m_hWnd = nullptr;
    return result;
}

void CDialog::EndDialog(INT_PTR result) const
{
    ::EndDialog(m_hWnd, result);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog()
{
    CDataExchange dx(m_hWnd);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnDestroy() {}

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

void CDialog::Default()
{
    m_bDefault = true;
}

void CDialog::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CDialog::OnPaint()
{
    Default();
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        self->m_hWnd = hWnd;
    } else {
        self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    }
    if (self == nullptr) {
        return FALSE;  // messages before WM_INITDIALOG (WM_SETFONT and the like)
    }
    const INT_PTR handled = self->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
        self->m_hWnd = nullptr;
    }
    return handled;
}

// Messages whose result a dialog procedure returns directly instead of
// through DWLP_MSGRESULT.
static bool ReturnsResultDirectly(UINT message)
{
    switch (message) {
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return true;
    default: return false;
    }
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        return OnInitDialog();
    }

    // A handler may pump messages (a message box) and so re-enter here.
    const bool outerDefault = m_bDefault;
    m_bDefault = false;
    LRESULT result = 0;
    const bool handled = OnMessage(message, wParam, lParam, result);
    const bool passOn = m_bDefault;
    m_bDefault = outerDefault;

    if (handled && !passOn) {
        if (ReturnsResultDirectly(message)) {
            return static_cast<INT_PTR>(result);
        }
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    if (handled) {
        return FALSE;
    }

    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDOK) {
                OnOK();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return TRUE;
            }
        }
        return FALSE;
    case WM_DESTROY: OnDestroy(); return FALSE;
    default: return FALSE;
    }
}
