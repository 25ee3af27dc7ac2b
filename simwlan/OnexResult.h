// The 802.1X result updates of the simulated service (ONEX_RESULT_UPDATE_DATA
// of win/Dot1xNames.h), one for each way an authentication ends.
#pragma once

#include "simwlan/SimModel.h"

#include <windows.h>

#include <string>
#include <vector>

namespace wlansim {

// Scenario names: auto, credentials_rejected, server_cert_untrusted,
// server_name_mismatch, server_no_answer, waiting_for_user_trust,
// waiting_for_user_credentials, ui_failure, ui_cancelled, ui_not_permitted,
// no_credentials, server_trust_declined.
bool ParseOnex(const std::string& text, Onex& out);
const wchar_t* OnexName(Onex onex);

// Whether the authentication stops to wait for the user (it never ends here).
bool OnexWaits(Onex onex);
// The wlanReasonCode of connection_complete when the authentication fails
// this way (an ONEX_REASON_CODE), 0 when it does not fail.
DWORD OnexAcmReason(Onex onex);

// The pData of the OneXNotificationTypeResultUpdate that ends (or, for the
// waits, holds) the authentication: an ONEX_RESULT_UPDATE_DATA, then the
// ONEX_EAP_ERROR its eapError locates, then that error's two strings.
// eapErrorSize: the size the eapError blob declares, 0 for the true one.
std::vector<unsigned char> OnexResultData(Onex onex, DWORD eapErrorSize);
// The update that opens an exchange (in progress, nothing known yet).
std::vector<unsigned char> OnexProgressData();
// The pData of OneXNotificationTypeAuthRestarted: an ONEX_AUTH_RESTART_REASON.
std::vector<unsigned char> OnexRestartData();

// One line for the journal about such a block (status, reasons, root cause).
std::wstring OnexDescribe(const std::vector<unsigned char>& data);

}  // namespace wlansim
