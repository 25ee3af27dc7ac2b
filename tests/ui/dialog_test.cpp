// The dialog layer: the message table reaches the right handler, IDOK and
// IDCANCEL end the dialog unless the table takes them, default handling
// runs after a handler that asks for it, results come back to the sender,
// and controls bind to their wrappers.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ui/ComboBox.h"
#include "ui/Dialog.h"
#include "ui/Edit.h"
#include "ui/MessageMap.h"

namespace {

constexpr UINT IDD_TEST = 200;
constexpr int IDC_TEST_EDIT = 201;
constexpr int IDC_TEST_COMBO = 202;
constexpr int IDC_TEST_BUTTON = 203;
constexpr UINT WM_TEST_CUSTOM = WM_USER + 0x100;

HWND FindTestDialog()
{
    HWND found = nullptr;
    for (int i = 0; i < 500 && found == nullptr; ++i) {
        found = ::FindWindowW(L"#32770", L"UiLayerTest");
        if (found == nullptr || !::IsWindowVisible(found)) {
            found = nullptr;
            ::Sleep(10);
        }
    }
    return found;
}

class CTestDlg : public CDialog {
public:
    explicit CTestDlg(bool takeOk) : CDialog(IDD_TEST), m_bTakeOk(takeOk) {}

    std::vector<std::string> m_calls;
    std::wstring m_editTextAtDestroy;
    bool m_bComboBound = false;
    CEdit m_edit;
    CComboBox m_combo;
    WPARAM m_customW = 0;
    LPARAM m_customL = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_TEST_EDIT, m_edit);
        DDX_Control(pDX, IDC_TEST_COMBO, m_combo);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_bComboBound = m_combo.m_hWnd == GetDlgItem(IDC_TEST_COMBO);
        m_combo.AddString(L"first");
        m_combo.AddString(L"second");
        m_edit.SetText(L"bound");
        return TRUE;
    }
    void OnDestroy() override
    {
        m_calls.push_back("destroy");
        m_editTextAtDestroy = m_edit.GetWindowText();  // controls still exist here
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnOkCommand() { m_calls.push_back("ok"); }
    void OnOtherClicked() { m_calls.push_back("other"); }
    void OnComboSelChange()
    {
        const int row = m_combo.GetCurSel();
        const std::wstring text = m_combo.GetLBText(row);
        m_calls.push_back("selchange:" + std::to_string(row) + ":" + std::string(text.begin(), text.end()) +
                          (m_combo.GetLBText(9).empty() ? "" : ":row9?"));
    }
    void OnSysCommand(UINT id, LPARAM lParam)
    {
        m_calls.push_back("syscommand");
        CDialog::OnSysCommand(id, lParam);  // default handling carries it out
    }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(static_cast<INT_PTR>(0x1234)); }
    LRESULT OnCustom(WPARAM w, LPARAM l)
    {
        m_customW = w;
        m_customL = l;
        return 42;
    }

    bool m_bTakeOk;
    static const MessageEntry<CTestDlg> s_map[];
};

const MessageEntry<CTestDlg> CTestDlg::s_map[] = {
    MessageMap<CTestDlg>::Command<&CTestDlg::OnOkCommand>(IDOK, BN_CLICKED),
    MessageMap<CTestDlg>::Command<&CTestDlg::OnOtherClicked>(IDC_TEST_BUTTON, BN_CLICKED),
    MessageMap<CTestDlg>::Command<&CTestDlg::OnComboSelChange>(IDC_TEST_COMBO, CBN_SELCHANGE),
    MessageMap<CTestDlg>::SysCommand<&CTestDlg::OnSysCommand>(),
    MessageMap<CTestDlg>::QueryDragIcon<&CTestDlg::OnQueryDragIcon>(),
    MessageMap<CTestDlg>::Message<&CTestDlg::OnCustom>(WM_TEST_CUSTOM),
};

bool CTestDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && !m_bTakeOk) {
        return false;
    }
    return DispatchMessageMap(s_map, *this, message, wParam, lParam, result);
}

// Runs the dialog on this thread while user() works it from another thread.
INT_PTR RunWith(CTestDlg& dlg, const std::function<void(HWND)>& user)
{
    std::thread worker([&] {
        HWND hwnd = FindTestDialog();
        if (hwnd != nullptr) {
            user(hwnd);
        }
    });
    const INT_PTR result = dlg.DoModal();
    worker.join();
    return result;
}

void Post(HWND hwnd, int id, int code)
{
    ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, id)));
}

}  // namespace

TEST(DialogLayer, TableEntriesMatchIdAndNotificationCode)
{
    CTestDlg dlg(true);
    const INT_PTR result = RunWith(dlg, [](HWND hwnd) {
        Post(hwnd, IDC_TEST_BUTTON, BN_CLICKED);
        Post(hwnd, IDC_TEST_BUTTON, BN_DOUBLECLICKED);  // other code: no entry
        ::SendMessageW(::GetDlgItem(hwnd, IDC_TEST_COMBO), CB_SETCURSEL, 1, 0);
        Post(hwnd, IDC_TEST_COMBO, CBN_SELCHANGE);
        Post(hwnd, IDC_TEST_COMBO, CBN_EDITCHANGE);  // no entry
        Post(hwnd, IDOK, BN_CLICKED);                // taken by the table: stays open
        Post(hwnd, IDCANCEL, BN_CLICKED);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"other", "selchange:1:second", "ok", "destroy"}));
    EXPECT_TRUE(dlg.m_bComboBound);
    EXPECT_EQ(dlg.m_editTextAtDestroy, L"bound");
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(DialogLayer, OkWithoutTableEntryEndsTheDialogWithIdok)
{
    CTestDlg dlg(false);
    const INT_PTR result = RunWith(dlg, [](HWND hwnd) { Post(hwnd, IDOK, BN_CLICKED); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"destroy"}));
}

TEST(DialogLayer, HandlerThatAsksForDefaultHandlingLetsTheSystemCloseTheDialog)
{
    CTestDlg dlg(true);
    const INT_PTR result = RunWith(dlg, [](HWND hwnd) { ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); });
    // SC_CLOSE -> WM_CLOSE -> IDCANCEL, all by the default dialog handling.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"syscommand", "destroy"}));
}

TEST(DialogLayer, HandlerResultsReachTheSender)
{
    CTestDlg dlg(true);
    std::atomic<LRESULT> custom{0};
    std::atomic<LRESULT> dragIcon{0};
    RunWith(dlg, [&](HWND hwnd) {
        custom = ::SendMessageW(hwnd, WM_TEST_CUSTOM, 7, 9);
        dragIcon = ::SendMessageW(hwnd, WM_QUERYDRAGICON, 0, 0);
        Post(hwnd, IDCANCEL, BN_CLICKED);
    });
    EXPECT_EQ(custom.load(), 42);
    EXPECT_EQ(dragIcon.load(), 0x1234);
    EXPECT_EQ(dlg.m_customW, 7u);
    EXPECT_EQ(dlg.m_customL, 9);
}
