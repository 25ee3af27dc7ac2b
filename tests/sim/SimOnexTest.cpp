// The 802.1X notifications (WLAN_NOTIFICATION_SOURCE_ONEX): how an 802.1X
// authentication ends, in the ONEX_RESULT_UPDATE_DATA layout of Microsoft's
// dot1x.h pages, and in which order with the ACM notifications.
#include "SimTestSupport.h"

#include "win/Dot1xNames.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// The layout the pages give, with the natural alignment of the SDK's headers.
static_assert(sizeof(ONEX_VARIABLE_BLOB) == 8, "ONEX_VARIABLE_BLOB");
static_assert(sizeof(ONEX_STATUS) == 12, "ONEX_STATUS");
static_assert(offsetof(ONEX_RESULT_UPDATE_DATA, BackendSupport) == 12, "BackendSupport");
static_assert(offsetof(ONEX_RESULT_UPDATE_DATA, fBackendEngaged) == 16, "fBackendEngaged");
static_assert(offsetof(ONEX_RESULT_UPDATE_DATA, authParams) == 24, "authParams");
static_assert(offsetof(ONEX_RESULT_UPDATE_DATA, eapError) == 32, "eapError");
static_assert(sizeof(ONEX_RESULT_UPDATE_DATA) == 40, "ONEX_RESULT_UPDATE_DATA");
static_assert(sizeof(EAP_METHOD_TYPE) == 16, "EAP_METHOD_TYPE");
static_assert(offsetof(ONEX_EAP_ERROR, dwReasonCode) == 20, "dwReasonCode");
static_assert(offsetof(ONEX_EAP_ERROR, rootCauseGuid) == 24, "rootCauseGuid");
static_assert(offsetof(ONEX_EAP_ERROR, RootCauseString) == 76, "RootCauseString");
static_assert(sizeof(ONEX_EAP_ERROR) == 92, "ONEX_EAP_ERROR");
static_assert(OneXNotificationTypeResultUpdate == 1, "ONEX_NOTIFICATION_TYPE");
static_assert(OneXAuthInProgress == 1 && OneXAuthSuccess == 3 && OneXAuthFailure == 4, "ONEX_AUTH_STATUS");
static_assert(ONEX_EAP_FAILURE_RECEIVED == 0x50005 && ONEX_NO_RESPONSE_TO_IDENTITY == 0x50007, "ONEX_REASON_CODE");
static_assert(ONEX_UI_FAILURE == 0x50004 && ONEX_UI_CANCELLED == 0x50011 && ONEX_UI_NOT_PERMITTED == 0x50014,
              "ONEX_REASON_CODE");
static_assert(OneXNotificationTypeAuthRestarted == 2 && OneXRestartReasonAltCredsTrial == 7, "ONEX_NOTIFICATION_TYPE");

namespace {

struct Note {
    DWORD source;
    DWORD code;
    std::wstring profile;  // ACM only
    DWORD reason;          // ACM only
    std::vector<unsigned char> data;
};

struct Recorder {
    std::mutex mutex;
    std::vector<Note> notes;

    static VOID WINAPI Callback(PWLAN_NOTIFICATION_DATA data, PVOID context)
    {
        auto* self = static_cast<Recorder*>(context);
        Note n{data->NotificationSource, data->NotificationCode, std::wstring(), 0, {}};
        const auto* bytes = static_cast<const unsigned char*>(data->pData);
        if (bytes != nullptr) n.data.assign(bytes, bytes + data->dwDataSize);
        if (data->NotificationSource == WLAN_NOTIFICATION_SOURCE_ACM && bytes != nullptr) {
            const auto* c = static_cast<const WLAN_CONNECTION_NOTIFICATION_DATA*>(data->pData);
            n.profile = c->strProfileName;
            n.reason = c->wlanReasonCode;
        }
        std::lock_guard<std::mutex> guard(self->mutex);
        self->notes.push_back(n);
    }

    std::vector<Note> Copy()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return notes;
    }

    bool WaitFor(size_t count, DWORD timeoutMs)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            if (Copy().size() >= count) return true;
            Sleep(5);
        }
        return false;
    }
};

const DWORD kAcm = WLAN_NOTIFICATION_SOURCE_ACM;
const DWORD kOnex = WLAN_NOTIFICATION_SOURCE_ONEX;
const DWORD kStart = wlan_notification_acm_connection_start;
const DWORD kComplete = wlan_notification_acm_connection_complete;
const DWORD kFail = wlan_notification_acm_connection_attempt_fail;
const DWORD kResult = OneXNotificationTypeResultUpdate;

// An ONEX_RESULT_UPDATE_DATA read the way a client must: every blob checked
// against the block's size, each offset from the structure that holds it.
struct Result {
    ONEX_RESULT_UPDATE_DATA head = {};
    bool hasEapError = false;
    ONEX_EAP_ERROR eap = {};
    std::wstring rootCause;
    std::wstring repair;
};

bool ReadString(const std::vector<unsigned char>& block, size_t base, const ONEX_VARIABLE_BLOB& blob, std::wstring& out)
{
    if (blob.dwSize < sizeof(wchar_t) || blob.dwSize % sizeof(wchar_t) != 0) return false;
    if (base + blob.dwOffset + blob.dwSize > block.size()) return false;
    std::wstring text(blob.dwSize / sizeof(wchar_t), L'\0');
    memcpy(&text[0], block.data() + base + blob.dwOffset, blob.dwSize);
    if (text.back() != L'\0') return false;  // NUL-terminated, within its size
    text.pop_back();
    out = text;
    return text.find(L'\0') == std::wstring::npos;
}

::testing::AssertionResult Parse(const std::vector<unsigned char>& block, Result& r)
{
    if (block.size() < sizeof(ONEX_RESULT_UPDATE_DATA)) return ::testing::AssertionFailure() << "short block";
    memcpy(&r.head, block.data(), sizeof r.head);
    if (r.head.fOneXAuthParams) return ::testing::AssertionFailure() << "authParams are not sent";
    r.hasEapError = r.head.fEapError != 0;
    if (!r.hasEapError) {
        if (r.head.eapError.dwSize != 0) return ::testing::AssertionFailure() << "an eapError blob without fEapError";
        return ::testing::AssertionSuccess();
    }
    const size_t at = r.head.eapError.dwOffset;
    if (r.head.eapError.dwSize < sizeof(ONEX_EAP_ERROR) || at + r.head.eapError.dwSize > block.size()) {
        return ::testing::AssertionFailure() << "eapError outside the block";
    }
    memcpy(&r.eap, block.data() + at, sizeof r.eap);
    const std::vector<unsigned char> eap(block.begin() + static_cast<std::ptrdiff_t>(at),
                                         block.begin() + static_cast<std::ptrdiff_t>(at + r.head.eapError.dwSize));
    if (!r.eap.fRootCauseString || !ReadString(eap, 0, r.eap.RootCauseString, r.rootCause)) {
        return ::testing::AssertionFailure() << "no root cause within the EAP error";
    }
    if (!r.eap.fRepairString || !ReadString(eap, 0, r.eap.RepairString, r.repair)) {
        return ::testing::AssertionFailure() << "no repair text within the EAP error";
    }
    return ::testing::AssertionSuccess();
}

// windows: further [windows] keys beside self_connect.
std::string Base(const char* extra, const std::string& windows = std::string())
{
    return std::string("[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\ndescription = Test Adapter\n"
                       "[network]\nssid = eduroam\nauth = WPA2\ncipher = AES\nsecurity = yes\n"
                       "accept_user = demo@orvane.edu\naccept_password = orvane-demo\n"
                       "timeline = associating:50, authenticating:50\n") +
           extra + "[windows]\nself_connect = no\n" + windows;
}

class OnexTest : public SimTest {
protected:
    // Loads the scenario, stores the enterprise profile with that password,
    // registers `sources` and connects.
    void Start(const std::string& scenario, const wchar_t* password, DWORD sources, Recorder& r,
               const std::wstring& profile = EnterpriseProfile(L"eduroam"))
    {
        ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str())) << scenario;
        m_client = nullptr;
        Open();
        ASSERT_EQ(0u, SetProfile(profile));
        std::wstring creds = Credentials(L"eduroam", L"demo@orvane.edu", password);
        ASSERT_EQ(0u, WlanSetProfileEapXmlUserData(m_client, &kIfGuid, L"eduroam", 0, creds.c_str(), nullptr));
        ASSERT_EQ(0u, WlanRegisterNotification(m_client, sources, FALSE, &Recorder::Callback, &r, nullptr, nullptr));
        ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    }

    void Finish()
    {
        EXPECT_EQ(0u, WlanCloseHandle(m_client, nullptr));
        m_client = nullptr;
    }
};

// The update that opens every exchange: in progress, nothing known yet.
void ExpectInProgress(const std::vector<unsigned char>& block)
{
    Result res;
    ASSERT_TRUE(Parse(block, res));
    EXPECT_EQ(OneXAuthInProgress, res.head.oneXStatus.authStatus);
    EXPECT_EQ(0u, res.head.oneXStatus.dwReason);
    EXPECT_EQ(0u, res.head.oneXStatus.dwError);
    EXPECT_FALSE(res.hasEapError);
}

std::vector<std::pair<DWORD, DWORD>> Sequence(const std::vector<Note>& notes)
{
    std::vector<std::pair<DWORD, DWORD>> s;
    for (const Note& n : notes) s.push_back({n.source, n.code});
    return s;
}

}  // namespace

// How an authentication ends, one case per onex_result (and the credentials
// the network refuses on its own): an in-progress update as the exchange
// begins, then the ONEX result ahead of the ACM end, with the fields a client
// shows the user.
TEST_F(OnexTest, EachWayAnAuthenticationEndsGivesItsResultBeforeTheAcmOutcome)
{
    struct Case {
        const char* scenario;
        const wchar_t* password;
        ONEX_AUTH_STATUS status;
        DWORD onexReason;
        DWORD acmReason;  // of connection_complete
        ONEX_EAP_METHOD_BACKEND_SUPPORT backend;
        BOOL engaged;
        DWORD eapError;  // 0: none
        DWORD eapReason;
        GUID rootCause;
        GUID repair;
        const wchar_t* rootCauseWord;
    };
    const GUID none = {};
    const Case cases[] = {
        {"", L"orvane-demo", OneXAuthSuccess, 0, 0, OneXEapMethodBackendSupported, TRUE, 0, 0, none, none, nullptr},
        {"", L"wrong-password", OneXAuthFailure, ONEX_EAP_FAILURE_RECEIVED, 0x50005, OneXEapMethodBackendSupported,
         TRUE, eaphost::kUserCredentialsRejected, eaphost::kUserNamePasswordRejected, eaphost::kCauseUserCredsRejected,
         eaphost::kRepairUserAuthFailure, L"password"},
        {"onex_result = credentials_rejected\n", L"orvane-demo", OneXAuthFailure, ONEX_EAP_FAILURE_RECEIVED, 0x50005,
         OneXEapMethodBackendSupported, TRUE, eaphost::kUserCredentialsRejected, eaphost::kUserNamePasswordRejected,
         eaphost::kCauseUserCredsRejected, eaphost::kRepairUserAuthFailure, L"password"},
        {"onex_result = server_cert_untrusted\n", L"orvane-demo", OneXAuthFailure, ONEX_EAP_FAILURE_RECEIVED, 0x50005,
         OneXEapMethodBackendSupported, TRUE, eaphost::kServerRootCertNotFound, eaphost::kServerRootCertNotFound,
         eaphost::kCauseServerRootCertNotFound, eaphost::kRepairContactAdminRootCertNotFound, L"root"},
        {"onex_result = server_name_mismatch\n", L"orvane-demo", OneXAuthFailure, ONEX_EAP_FAILURE_RECEIVED, 0x50005,
         OneXEapMethodBackendSupported, TRUE, eaphost::kServerCertInvalid, eaphost::kServerCertInvalid,
         eaphost::kCauseServerCertInvalid, eaphost::kRepairContactAdminCertNameAbsent, L"name"},
        {"onex_result = server_no_answer\n", L"orvane-demo", OneXAuthFailure, ONEX_NO_RESPONSE_TO_IDENTITY, 0x50007,
         OneXEapMethodBackendSupportUnknown, FALSE, 0, 0, none, none, nullptr},
        // Windows' own prompt, before anything reaches the server.
        {"onex_result = ui_failure\n", L"orvane-demo", OneXAuthFailure, ONEX_UI_FAILURE, 0x50004,
         OneXEapMethodBackendSupportUnknown, FALSE, 0, 0, none, none, nullptr},
        {"onex_result = ui_cancelled\n", L"orvane-demo", OneXAuthFailure, ONEX_UI_CANCELLED, 0x50011,
         OneXEapMethodBackendSupportUnknown, FALSE, 0, 0, none, none, nullptr},
        {"onex_result = ui_not_permitted\n", L"orvane-demo", OneXAuthFailure, ONEX_UI_NOT_PERMITTED, 0x50014,
         OneXEapMethodBackendSupportUnknown, FALSE, 0, 0, none, none, nullptr},
        {"onex_result = server_trust_declined\n", L"orvane-demo", OneXAuthFailure, ONEX_UI_CANCELLED, 0x50011,
         OneXEapMethodBackendSupported, TRUE, 0, 0, none, none, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + (c.status == OneXAuthSuccess ? "success" : ""));
        Recorder r;
        Start(Base(c.scenario), c.password, kAcm | kOnex, r);
        const bool ok = c.status == OneXAuthSuccess;
        const std::vector<std::pair<DWORD, DWORD>> expected =
            ok ? std::vector<std::pair<DWORD, DWORD>>{{kAcm, kStart},
                                                      {kOnex, kResult},
                                                      {kOnex, kResult},
                                                      {kAcm, kComplete}}
               : std::vector<std::pair<DWORD, DWORD>>{
                     {kAcm, kStart}, {kOnex, kResult}, {kOnex, kResult}, {kAcm, kFail}, {kAcm, kComplete}};
        ASSERT_TRUE(r.WaitFor(expected.size(), 3000)) << Journal();
        Sleep(100);
        const std::vector<Note> notes = r.Copy();
        ASSERT_EQ(expected, Sequence(notes)) << Journal();
        EXPECT_EQ(c.acmReason, notes.back().reason);
        ExpectInProgress(notes[1].data);

        Result res;
        ASSERT_TRUE(Parse(notes[2].data, res));
        EXPECT_EQ(c.status, res.head.oneXStatus.authStatus);
        EXPECT_EQ(c.onexReason, res.head.oneXStatus.dwReason);
        EXPECT_EQ(c.eapError, res.head.oneXStatus.dwError);
        EXPECT_EQ(c.backend, res.head.BackendSupport);
        EXPECT_EQ(c.engaged, res.head.fBackendEngaged);
        EXPECT_EQ(c.eapError != 0, res.hasEapError);
        if (res.hasEapError) {
            EXPECT_EQ(c.eapError, res.eap.dwWinError);
            EXPECT_EQ(c.eapReason, res.eap.dwReasonCode);
            EXPECT_EQ(eaphost::kEapTypePeap, res.eap.type.eapType.type);
            EXPECT_EQ(eaphost::kEapAuthorMicrosoft, res.eap.type.dwAuthorId);
            EXPECT_TRUE(IsEqualGUID(c.rootCause, res.eap.rootCauseGuid));
            EXPECT_TRUE(IsEqualGUID(c.repair, res.eap.repairGuid));
            EXPECT_TRUE(IsEqualGUID(eaphost::kHelpFailedAuth, res.eap.helpLinkGuid));
            EXPECT_NE(std::wstring::npos, res.rootCause.find(c.rootCauseWord))
                << std::string(res.rootCause.begin(), res.rootCause.end());
            EXPECT_FALSE(res.repair.empty());
            // The strings count from the EAP error, not from the outer data.
            EXPECT_NE(0u, res.head.eapError.dwOffset);
            std::wstring misread;
            EXPECT_FALSE(ReadString(notes[2].data, 0, res.eap.RootCauseString, misread) && misread == res.rootCause);
        }
        EXPECT_EQ(std::string::npos, Journal().find("orvane-demo")) << "a password in the journal";
        EXPECT_EQ(std::string::npos, Journal().find("wrong-password")) << "a password in the journal";
        EXPECT_NE(std::string::npos, Journal().find(" onex result_update ")) << Journal();
        Finish();
    }
}

// Waiting for the user: an in-progress result and then nothing; the attempt
// stays authenticating, no connection_complete comes. A server to trust
// shows as the EAP error of a root not (yet) trusted; credentials Windows
// must ask for as "unable to identify a set of credentials".
TEST_F(OnexTest, WaitingForTheUserGivesAnInProgressResultAndNoEnd)
{
    struct Case {
        const char* scenario;
        ONEX_EAP_METHOD_BACKEND_SUPPORT backend;
        BOOL engaged;
        DWORD reason;
        DWORD eapError;  // 0: none
    };
    const Case cases[] = {
        {"onex_result = waiting_for_user_credentials\n", OneXEapMethodBackendSupportUnknown, FALSE,
         ONEX_UNABLE_TO_IDENTIFY_USER, 0},
        {"onex_result = waiting_for_user_trust\n", OneXEapMethodBackendSupported, TRUE, 0,
         eaphost::kServerRootCertNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        Recorder r;
        Start(Base(c.scenario), L"orvane-demo", kAcm | kOnex, r);
        ASSERT_TRUE(r.WaitFor(3, 3000)) << Journal();
        Sleep(400);
        const std::vector<Note> notes = r.Copy();
        const std::vector<std::pair<DWORD, DWORD>> expected = {{kAcm, kStart}, {kOnex, kResult}, {kOnex, kResult}};
        ASSERT_EQ(expected, Sequence(notes)) << Journal();
        ExpectInProgress(notes[1].data);
        Result res;
        ASSERT_TRUE(Parse(notes[2].data, res));
        EXPECT_EQ(OneXAuthInProgress, res.head.oneXStatus.authStatus);
        EXPECT_EQ(c.reason, res.head.oneXStatus.dwReason);
        EXPECT_EQ(c.eapError, res.head.oneXStatus.dwError);
        EXPECT_EQ(c.backend, res.head.BackendSupport);
        EXPECT_EQ(c.engaged, res.head.fBackendEngaged);
        EXPECT_EQ(c.eapError != 0, res.hasEapError);
        if (res.hasEapError) EXPECT_EQ(c.eapError, res.eap.dwWinError);
        EXPECT_EQ(static_cast<DWORD>(wlan_interface_state_authenticating), State());
        DWORD tick = 0;
        EXPECT_FALSE(WlanSimTimelineEndTick(&kIfGuid, &tick)) << "a wait for the user has no end";
        Finish();
    }
}

// Each source gets only what it registered for: ACM alone sees no 802.1X
// result, ONEX alone no connection events.
TEST_F(OnexTest, OnlyTheRegisteredSourcesAreCalledBack)
{
    struct Case {
        DWORD sources;
        std::vector<std::pair<DWORD, DWORD>> expected;
    };
    const Case cases[] = {
        {kAcm, {{kAcm, kStart}, {kAcm, kFail}, {kAcm, kComplete}}},
        {kOnex, {{kOnex, kResult}, {kOnex, kResult}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sources);
        Recorder r;
        Start(Base(""), L"wrong-password", c.sources, r);
        ASSERT_TRUE(r.WaitFor(c.expected.size(), 3000)) << Journal();
        Sleep(300);
        EXPECT_EQ(c.expected, Sequence(r.Copy())) << Journal();
        Finish();
    }
}

// A profile without 802.1X never authenticates with it: no ONEX result even
// where the network names one.
TEST_F(OnexTest, APersonalProfileGetsNoOnexResult)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(
        "[interface]\nguid = {6B1F3C2A-4D5E-4F60-8A71-92B3C4D5E6F7}\n"
        "[network]\nssid = Home\nauth = WPA2PSK\ncipher = AES\nsecurity = yes\ntimeline = associating:50\n"
        "onex_result = server_no_answer\n[windows]\nself_connect = no\n"));
    Open();
    ASSERT_EQ(0u, SetProfile(PersonalProfile(L"Home", L"correct-horse")));
    Recorder r;
    ASSERT_EQ(0u, WlanRegisterNotification(m_client, kAcm | kOnex, FALSE, &Recorder::Callback, &r, nullptr, nullptr));
    ASSERT_EQ(0u, ConnectProfile(L"Home"));
    ASSERT_TRUE(r.WaitFor(2, 3000));
    Sleep(200);
    const std::vector<std::pair<DWORD, DWORD>> expected = {{kAcm, kStart}, {kAcm, kComplete}};
    EXPECT_EQ(expected, Sequence(r.Copy())) << Journal();
    Finish();
}

TEST(SimOnex, OnexResultIsOneOfItsNamesAndLeavesTheOutcomeToItself)
{
    EXPECT_TRUE(WlanSimLoadScenarioText(Base("onex_result = auto\n").c_str()));
    EXPECT_FALSE(WlanSimLoadScenarioText(Base("onex_result = rejected\n").c_str()));
    EXPECT_FALSE(WlanSimLoadScenarioText(Base("onex_result = server_no_answer\noutcome = connected\n").c_str()));
    EXPECT_FALSE(WlanSimLoadScenarioText(Base("outcome = disconnected\nonex_result = credentials_rejected\n").c_str()));
    EXPECT_TRUE(WlanSimLoadScenarioText(Base("outcome = disconnected\nonex_result = auto\n").c_str()));
    WlanSimReset();
}

namespace {

const wchar_t kRoot[] = L"8E4481521303AF0972819FAF1A7DDE49604B9E8B";
const wchar_t kOtherRoot[] = L"0123456789ABCDEF0123456789ABCDEF01234567";

// The enterprise profile with these server checks.
std::wstring CheckingProfile(const std::wstring& root, const std::wstring& names, bool noPrompt)
{
    std::wstring xml = EnterpriseProfile(L"eduroam");
    const std::wstring from = L"<ServerValidation>";
    const size_t begin = xml.find(from);
    const size_t end = xml.find(L"</ServerValidation>");
    std::wstring checks = L"<ServerValidation><DisableUserPromptForServerValidation>" +
                          std::wstring(noPrompt ? L"true" : L"false") + L"</DisableUserPromptForServerValidation>" +
                          L"<ServerNames>" + names + L"</ServerNames>";
    if (!root.empty()) checks += L"<TrustedRootCA>" + root + L"</TrustedRootCA>";
    xml.replace(begin, end - begin, checks);
    return xml;
}

}  // namespace

// A server whose root or name the profile does not accept ends the
// authentication with Windows' EAP error before the inner method: the
// credentials never go out (the journal says so). A profile that lets
// Windows ask waits for the user instead; a scenario without a server goes
// as before.
TEST_F(OnexTest, TheProfilesServerChecksMeetTheScenariosServer)
{
    // Windows 10 with the server's root in the machine's store: the
    // profile's own checks decide.
    const std::string server =
        "server_root = 8E4481521303AF0972819FAF1A7DDE49604B9E8B\nserver_name = radius.example.edu\n";
    const std::string windows = "version = 10\nmachine_roots = 8E4481521303AF0972819FAF1A7DDE49604B9E8B\n";
    struct Case {
        const char* what;
        std::string scenario;
        std::wstring profile;
        const wchar_t* password;
        ONEX_AUTH_STATUS status;
        DWORD eapError;         // 0: none
        const char* journal;    // the server line's end, or null for none
    };
    const Case cases[] = {
        {"no checks", server, EnterpriseProfile(L"eduroam"), L"orvane-demo", OneXAuthSuccess, 0,
         "-> trusted credentials=sent"},
        {"no server described", "", CheckingProfile(kOtherRoot, L"x.example", true), L"orvane-demo", OneXAuthSuccess, 0,
         nullptr},
        {"root and name", server, CheckingProfile(kRoot, L"other.example;RADIUS.example.edu", true), L"orvane-demo",
         OneXAuthSuccess, 0, "-> trusted credentials=sent"},
        {"root and name, wrong password", server, CheckingProfile(kRoot, L"radius.example.edu", true),
         L"wrong-password", OneXAuthFailure, eaphost::kUserCredentialsRejected, "-> trusted credentials=sent"},
        {"other root", server, CheckingProfile(kOtherRoot, L"radius.example.edu", true), L"orvane-demo",
         OneXAuthFailure, eaphost::kServerRootCertNotFound, "-> untrusted_root credentials=not_sent"},
        {"other name", server, CheckingProfile(kRoot, L"radius.example.edu.evil", true), L"orvane-demo",
         OneXAuthFailure, eaphost::kServerCertInvalid, "-> name_mismatch credentials=not_sent"},
        {"names alone", server, CheckingProfile(L"", L"nps.example.edu", true), L"orvane-demo", OneXAuthFailure,
         eaphost::kServerCertInvalid, "-> name_mismatch credentials=not_sent"},
        {"other root, prompt allowed", server, CheckingProfile(kOtherRoot, L"radius.example.edu", false),
         L"orvane-demo", OneXAuthInProgress, eaphost::kServerRootCertNotFound, "-> prompt credentials=not_sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        // A scenario without a server is of the default Windows.
        Start(Base(c.scenario.c_str(), c.scenario.empty() ? std::string() : windows), c.password, kAcm | kOnex, r,
              c.profile);
        ASSERT_TRUE(r.WaitFor(3, 3000)) << Journal();
        Sleep(300);
        const std::vector<Note> notes = r.Copy();
        ASSERT_GE(notes.size(), 3u);
        Result res;
        ASSERT_TRUE(Parse(notes[2].data, res));
        EXPECT_EQ(c.status, res.head.oneXStatus.authStatus);
        EXPECT_EQ(c.eapError, res.head.oneXStatus.dwError);
        const std::string journal = Journal();
        // This case's lines: from its scenario on.
        const size_t line = journal.find("\nserver {", journal.rfind("scenario "));
        if (c.journal) {
            ASSERT_NE(std::string::npos, line) << journal;
            const std::string text = journal.substr(line + 1, journal.find('\n', line + 1) - line - 1);
            EXPECT_NE(std::string::npos, text.find("name=\"radius.example.edu\" ")) << text;
            EXPECT_EQ(text.size() - std::strlen(c.journal), text.rfind(c.journal)) << text;
        } else {
            EXPECT_EQ(std::string::npos, line) << journal;
        }
        Finish();
    }
}

// A scenario can make the result's eapError blob declare less than the EAP
// error it locates: the block itself stays as it is, so a client that trusts
// the declared size cannot read the EAP error, and one that bounds it by the
// block can.
TEST_F(OnexTest, TheEapErrorCanDeclareAShortSize)
{
    Recorder r;
    Start(Base("onex_result = credentials_rejected\nonex_eap_error_size = 40\n"), L"orvane-demo", kAcm | kOnex, r);
    ASSERT_TRUE(r.WaitFor(5, 3000)) << Journal();
    const std::vector<Note> notes = r.Copy();
    ONEX_RESULT_UPDATE_DATA head;
    ASSERT_GE(notes[2].data.size(), sizeof head + sizeof(ONEX_EAP_ERROR));
    memcpy(&head, notes[2].data.data(), sizeof head);
    EXPECT_EQ(OneXAuthFailure, head.oneXStatus.authStatus);
    EXPECT_EQ(1u, head.fEapError);
    EXPECT_EQ(40u, head.eapError.dwSize);
    EXPECT_EQ(static_cast<DWORD>(sizeof head), head.eapError.dwOffset);
    ONEX_EAP_ERROR eap;
    memcpy(&eap, notes[2].data.data() + head.eapError.dwOffset, sizeof eap);
    EXPECT_EQ(eaphost::kUserCredentialsRejected, eap.dwWinError);
    Finish();
}

namespace {

std::string WithCredentialGuard(const char* guard, const char* network)
{
    return Base(network, std::string("credential_guard = ") + guard + "\n");
}

}  // namespace

// Credential Guard keeps Windows from the stored MS-CHAP v2 credentials: it
// reports that it cannot identify the user's credentials and asks the user
// itself. What the user does with that prompt decides the rest; the stored
// password plays no part. Without Credential Guard, or with a method that
// needs no password, nothing asks and the answer is never used.
TEST_F(OnexTest, CredentialGuardMakesWindowsAskForTheCredentialsItself)
{
    struct Case {
        const char* what;
        const char* guard;
        const char* network;  // [network] keys
        const wchar_t* password;
        std::vector<std::pair<DWORD, DWORD>> expected;
        std::vector<DWORD> onexReasons;  // of each ONEX result, in order
        DWORD acmReason;                 // of connection_complete, when it comes
        DWORD state;                     // once it is all over
    };
    // Each exchange opens with its in-progress update.
    const std::vector<std::pair<DWORD, DWORD>> waits = {{kAcm, kStart}, {kOnex, kResult}, {kOnex, kResult}};
    const std::vector<std::pair<DWORD, DWORD>> success = {
        {kAcm, kStart}, {kOnex, kResult}, {kOnex, kResult}, {kAcm, kComplete}};
    const std::vector<std::pair<DWORD, DWORD>> failure = {
        {kAcm, kStart}, {kOnex, kResult}, {kOnex, kResult}, {kAcm, kFail}, {kAcm, kComplete}};
    const std::vector<std::pair<DWORD, DWORD>> promptThenSuccess = {
        {kAcm, kStart}, {kOnex, kResult}, {kOnex, kResult}, {kOnex, kResult}, {kAcm, kComplete}};
    const std::vector<std::pair<DWORD, DWORD>> promptThenFailure = {
        {kAcm, kStart}, {kOnex, kResult}, {kOnex, kResult}, {kOnex, kResult}, {kAcm, kFail}, {kAcm, kComplete}};
    const Case cases[] = {
        {"left unanswered, right password stored", "yes", "", L"orvane-demo", waits, {0, ONEX_UNABLE_TO_IDENTIFY_USER}, 0,
         wlan_interface_state_authenticating},
        {"typed in, wrong password stored", "yes", "credential_answer = enter\n", L"wrong-password",
         promptThenSuccess, {0, ONEX_UNABLE_TO_IDENTIFY_USER, 0}, 0, wlan_interface_state_connected},
        {"cancelled, right password stored", "yes", "credential_answer = cancel\n", L"orvane-demo", promptThenFailure,
         {0, ONEX_UNABLE_TO_IDENTIFY_USER, ONEX_UI_CANCELLED}, ONEX_UI_CANCELLED, wlan_interface_state_disconnected},
        {"off: the stored password decides", "no", "credential_answer = enter\n", L"wrong-password", failure,
         {0, ONEX_EAP_FAILURE_RECEIVED}, ONEX_EAP_FAILURE_RECEIVED, wlan_interface_state_disconnected},
        {"off, right password", "no", "credential_answer = cancel\n", L"orvane-demo", success, {0, 0}, 0,
         wlan_interface_state_connected},
        {"Windows asks without Credential Guard, cancelled", "no",
         "onex_result = waiting_for_user_credentials\ncredential_answer = cancel\n", L"orvane-demo", promptThenFailure,
         {0, ONEX_UNABLE_TO_IDENTIFY_USER, ONEX_UI_CANCELLED}, ONEX_UI_CANCELLED, wlan_interface_state_disconnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        Start(WithCredentialGuard(c.guard, c.network), c.password, kAcm | kOnex, r);
        ASSERT_TRUE(r.WaitFor(c.expected.size(), 3000)) << Journal();
        Sleep(400);
        const std::vector<Note> notes = r.Copy();
        ASSERT_EQ(c.expected, Sequence(notes)) << Journal();
        std::vector<DWORD> reasons;
        std::vector<DWORD> statuses;
        for (const Note& n : notes) {
            if (n.source != kOnex) continue;
            Result res;
            ASSERT_TRUE(Parse(n.data, res));
            reasons.push_back(res.head.oneXStatus.dwReason);
            statuses.push_back(res.head.oneXStatus.authStatus);
        }
        EXPECT_EQ(c.onexReasons, reasons);
        // The opening update and Windows' prompt are an exchange still in progress.
        EXPECT_EQ(OneXAuthInProgress, statuses.front());
        for (size_t k = 0; k < reasons.size(); ++k)
            if (reasons[k] == ONEX_UNABLE_TO_IDENTIFY_USER) EXPECT_EQ(OneXAuthInProgress, statuses[k]);
        if (notes.back().code == kComplete) EXPECT_EQ(c.acmReason, notes.back().reason);
        EXPECT_EQ(c.state, State()) << Journal();
        const bool guarded = std::string(c.guard) == "yes";
        EXPECT_EQ(guarded, Journal().find("-> saved_credentials=not_used") != std::string::npos) << Journal();
        Finish();
    }
}

// Credential Guard spares the methods that need no password: PEAP-TLS
// connects without a prompt.
TEST_F(OnexTest, CredentialGuardLeavesACertificateMethodAlone)
{
    ASSERT_TRUE(WlanSimLoadScenarioText(WithCredentialGuard("yes", "credential_answer = cancel\n").c_str()));
    Open();
    ASSERT_EQ(0u, SetProfile(PeapTlsProfile(L"eduroam")));
    Recorder r;
    ASSERT_EQ(0u, WlanRegisterNotification(m_client, kAcm | kOnex, FALSE, &Recorder::Callback, &r, nullptr, nullptr));
    ASSERT_EQ(0u, ConnectProfile(L"eduroam"));
    ASSERT_TRUE(r.WaitFor(4, 3000)) << Journal();
    Sleep(200);
    const std::vector<std::pair<DWORD, DWORD>> expected = {
        {kAcm, kStart}, {kOnex, kResult}, {kOnex, kResult}, {kAcm, kComplete}};
    EXPECT_EQ(expected, Sequence(r.Copy())) << Journal();
    EXPECT_EQ(std::string::npos, Journal().find("saved_credentials")) << Journal();
    Finish();
}

// The user's typed credentials still go only to a server the profile trusts:
// after the prompt the server checks end the exchange as before.
TEST_F(OnexTest, CredentialsTypedIntoWindowsPromptMeetTheServerChecks)
{
    Recorder r;
    Start(WithCredentialGuard("yes", "credential_answer = enter\nserver_root = "
                                     "0123456789ABCDEF0123456789ABCDEF01234567\nserver_name = radius.example.edu\n"),
          L"orvane-demo", kAcm | kOnex, r, CheckingProfile(kRoot, L"radius.example.edu", true));
    ASSERT_TRUE(r.WaitFor(6, 3000)) << Journal();
    Sleep(200);
    const std::vector<Note> notes = r.Copy();
    ASSERT_EQ(6u, notes.size()) << Journal();
    Result last;
    ASSERT_TRUE(Parse(notes[3].data, last));
    EXPECT_EQ(static_cast<DWORD>(eaphost::kServerRootCertNotFound), last.head.oneXStatus.dwError);
    EXPECT_NE(std::string::npos, Journal().find("credentials=not_sent")) << Journal();
    Finish();
}

TEST(SimOnex, CredentialGuardAndTheAnswerAreReadAsWritten)
{
    struct Case {
        std::string scenario;
        bool loads;
    };
    const Case cases[] = {
        {WithCredentialGuard("yes", "credential_answer = enter\n"), true},
        {WithCredentialGuard("0", "credential_answer = none\n"), true},
        {WithCredentialGuard("maybe", ""), false},
        {WithCredentialGuard("yes", "credential_answer = type\n"), false},
        {Base("", "version_of_guard = yes\n"), false},
        {WithCredentialGuard("yes", "") + "[windows]\ncredential_guard = no\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.loads, WlanSimLoadScenarioText(c.scenario.c_str()) != FALSE) << c.scenario;
    WlanSimReset();
}
