// No wireless adapter: said once, and an adapter that arrives later (the
// service's interface-arrival notification) is taken up without a restart.

#include "app/OrvaneDlg.h"
#include "app/Texts.h"
#include "ui/MessageBox.h"

void COrvaneDlg::TellNoAdapter()
{
    // Opening the picker reads the interfaces again: the box is not shown
    // again until an adapter has been found in between.
    if (m_bNoAdapterTold) return;
    m_bNoAdapterTold = true;
    ShowMessage(Text(TextId::NoAdapterListed));
}

void COrvaneDlg::WaitForAdapter()
{
    // On the service's thread: only the news is posted. A watch that cannot
    // start leaves the picker's own reading when it opens.
    const HWND dialog = m_hWnd;
    m_arrivalWatch.Start([dialog] { ::PostMessageW(dialog, WM_INTERFACE_ARRIVED, 0, 0); });
}

LRESULT COrvaneDlg::OnInterfaceArrived(WPARAM, LPARAM)
{
    // Later arrivals, once one adapter serves, change nothing; nor does one
    // while an attempt holds the picker.
    if (!m_bNoAdapter || !::IsWindowEnabled(m_comboWifi.m_hWnd)) return 0;
    FillWifiCombo();
    ApplyLoginNeeds();
    return 0;
}
