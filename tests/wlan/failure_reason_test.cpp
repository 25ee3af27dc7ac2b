// The 802.1X result as the service lays it out (dot1x.h), read back with
// every blob checked against the data's size, and what each result makes of
// a failed login.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/Dot1xNames.h"
#include "wlan/FailureReason.h"
#include "wlan/OnexResult.h"

namespace {

const GUID kRootCause = {0x9612fc67, 0x6150, 0x4209, {0xa8, 0x5e, 0xa8, 0xd8, 0, 0, 1, 6}};

// A result update with an EAP error and its two strings after it, offsets
// as Microsoft's pages place them: the error's from the start of the update,
// the strings' from the start of the error.
std::vector<BYTE> Update(ONEX_AUTH_STATUS status, DWORD reason, bool engaged, bool withEap, DWORD eapWinError,
                         const std::wstring& rootCause, const std::wstring& repair)
{
    const DWORD rootBytes = static_cast<DWORD>((rootCause.size() + 1) * sizeof(wchar_t));
    const DWORD repairBytes = static_cast<DWORD>((repair.size() + 1) * sizeof(wchar_t));
    const DWORD errorSize = static_cast<DWORD>(sizeof(ONEX_EAP_ERROR)) + rootBytes + repairBytes;
    std::vector<BYTE> data(sizeof(ONEX_RESULT_UPDATE_DATA) + (withEap ? errorSize : 0), 0xCD);
    ONEX_RESULT_UPDATE_DATA update;
    memset(&update, 0, sizeof(update));
    update.oneXStatus.authStatus = status;
    update.oneXStatus.dwReason = reason;
    update.fBackendEngaged = engaged ? TRUE : FALSE;
    if (withEap) {
        update.fEapError = 1;
        update.eapError.dwOffset = sizeof(ONEX_RESULT_UPDATE_DATA);
        update.eapError.dwSize = errorSize;
        ONEX_EAP_ERROR error;
        memset(&error, 0, sizeof(error));
        error.dwWinError = eapWinError;
        error.type.eapType.type = 25;
        error.dwReasonCode = eapWinError;
        error.rootCauseGuid = kRootCause;
        error.fRootCauseString = 1;
        error.RootCauseString.dwOffset = sizeof(ONEX_EAP_ERROR);
        error.RootCauseString.dwSize = rootBytes;
        error.fRepairString = 1;
        error.RepairString.dwOffset = sizeof(ONEX_EAP_ERROR) + rootBytes;
        error.RepairString.dwSize = repairBytes;
        BYTE* at = data.data() + sizeof(ONEX_RESULT_UPDATE_DATA);
        memcpy(at, &error, sizeof(error));
        memcpy(at + sizeof(error), rootCause.c_str(), rootBytes);
        memcpy(at + sizeof(error) + rootBytes, repair.c_str(), repairBytes);
    }
    memcpy(data.data(), &update, sizeof(update));
    return data;
}

TEST(OnexResultTest, ReadsStatusEapErrorAndItsStrings)
{
    const std::vector<BYTE> data = Update(OneXAuthFailure, 0x50005, true, true, 0x80420201,
                                          L"服务器证书无效", L"请联系管理员");
    OnexResult r;
    r.eapWinError = 0xDEADBEEF;  // poisoned: the reader must set every field
    ASSERT_TRUE(ReadOnexResult(data.data(), static_cast<DWORD>(data.size()), r));
    EXPECT_EQ(static_cast<DWORD>(OneXAuthFailure), r.authStatus);
    EXPECT_EQ(0x50005u, r.reason);
    EXPECT_TRUE(r.backendEngaged);
    ASSERT_TRUE(r.hasEapError);
    EXPECT_EQ(0x80420201u, r.eapWinError);
    EXPECT_EQ(25, r.eapType);
    EXPECT_TRUE(IsEqualGUID(kRootCause, r.rootCause));
    EXPECT_EQ(L"服务器证书无效", r.rootCauseText);
    EXPECT_EQ(L"请联系管理员", r.repairText);
    const std::wstring line = OnexResultLine(r);
    EXPECT_NE(std::wstring::npos, line.find(L"eap_error=0x80420201")) << line.size();
    EXPECT_NE(std::wstring::npos, line.find(L"{9612FC67-6150-4209-A85E-A8D800000106}"));
}

// Short data and blobs pointing past the end are refused or left out,
// never read beyond what the service handed over.
TEST(OnexResultTest, BlobsOutsideTheDataAreNotRead)
{
    std::vector<BYTE> data = Update(OneXAuthFailure, 0x50005, true, true, 0x80420111, L"x", L"y");
    OnexResult r;
    EXPECT_FALSE(ReadOnexResult(data.data(), static_cast<DWORD>(sizeof(ONEX_RESULT_UPDATE_DATA) - 1), r));
    EXPECT_FALSE(ReadOnexResult(nullptr, 100, r));
    // The EAP error claims more than there is: left out, the rest kept.
    ASSERT_TRUE(ReadOnexResult(data.data(), static_cast<DWORD>(data.size() - 1), r));
    EXPECT_FALSE(r.hasEapError);
    EXPECT_TRUE(r.eapErrorUnreadable);
    EXPECT_EQ(0x50005u, r.reason);

    // A root-cause string that runs past the error: the rest is still read.
    ONEX_EAP_ERROR error;
    memcpy(&error, data.data() + sizeof(ONEX_RESULT_UPDATE_DATA), sizeof(error));
    error.RootCauseString.dwOffset = 0xFFFFFFF0u;
    memcpy(data.data() + sizeof(ONEX_RESULT_UPDATE_DATA), &error, sizeof(error));
    ASSERT_TRUE(ReadOnexResult(data.data(), static_cast<DWORD>(data.size()), r));
    EXPECT_EQ(0x80420111u, r.eapWinError);
    EXPECT_EQ(L"", r.rootCauseText);
    EXPECT_EQ(L"y", r.repairText);

    // A status alone (no EAP error) is a whole result.
    const std::vector<BYTE> bare = Update(OneXAuthInProgress, 0, false, false, 0, L"", L"");
    ASSERT_TRUE(ReadOnexResult(bare.data(), static_cast<DWORD>(bare.size()), r));
    EXPECT_FALSE(r.hasEapError);
    EXPECT_EQ(static_cast<DWORD>(OneXAuthInProgress), r.authStatus);
}

// Odd blocks a service may hand over: an EAP error that declares less than
// an ONEX_EAP_ERROR, or lies outside the data, leaves the status, reason and
// engagement standing; its strings count from the EAP error but are bounded
// by the notification's data, not by the EAP error's own size.
TEST(OnexResultTest, OddEapErrorsKeepTheRestOfTheResult)
{
    struct Case {
        const char* what;
        DWORD eapErrorSize;    // 0: as built, the error and its strings
        DWORD eapErrorOffset;  // 0: as built
        DWORD dataSize;        // 0: the whole block
        bool readable;
        const wchar_t* rootCause;
        const wchar_t* repair;
    };
    const Case cases[] = {
        {"as built", 0, 0, 0, true, L"root", L"repair"},
        {"size below an ONEX_EAP_ERROR", 40, 0, 0, false, L"", L""},
        {"size of the structure alone: strings beyond it", sizeof(ONEX_EAP_ERROR), 0, 0, true, L"root", L"repair"},
        {"offset past the data", 0, 0x7FFFFFF0u, 0, false, L"", L""},
        {"data ends inside the repair string", sizeof(ONEX_EAP_ERROR), 0, 2, true, L"root", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> data = Update(OneXAuthFailure, 0x50005, true, true, 0x80420111, L"root", L"repair");
        ONEX_RESULT_UPDATE_DATA update;
        memcpy(&update, data.data(), sizeof(update));
        update.oneXStatus.dwError = 0x80420111;
        if (c.eapErrorSize) update.eapError.dwSize = c.eapErrorSize;
        if (c.eapErrorOffset) update.eapError.dwOffset = c.eapErrorOffset;
        memcpy(data.data(), &update, sizeof(update));
        const DWORD size = static_cast<DWORD>(data.size()) - c.dataSize;
        OnexResult r;
        ASSERT_TRUE(ReadOnexResult(data.data(), size, r));
        EXPECT_EQ(static_cast<DWORD>(OneXAuthFailure), r.authStatus);
        EXPECT_EQ(0x50005u, r.reason);
        EXPECT_EQ(0x80420111u, r.error);
        EXPECT_TRUE(r.backendEngaged);
        EXPECT_EQ(c.readable, r.hasEapError);
        EXPECT_EQ(!c.readable, r.eapErrorUnreadable);
        EXPECT_EQ(c.rootCause, r.rootCauseText);
        EXPECT_EQ(c.repair, r.repairText);
        EXPECT_EQ(!c.readable, OnexResultLine(r).find(L"eap_error=unreadable") != std::wstring::npos);
        // Even unread, the status's EAPHost error tells a refused password.
        EXPECT_EQ(FailureKind::CredentialsRefused, ClassifyFailure(0x50005, &r));
    }
}

OnexResult Result(DWORD status, DWORD reason, bool engaged, DWORD eapError)
{
    OnexResult r;
    r.authStatus = status;
    r.reason = reason;
    r.backendEngaged = engaged;
    r.hasEapError = eapError != 0;
    r.eapWinError = eapError;
    return r;
}

TEST(FailureReasonTest, EachFailureKindFromTheReasonAndThe8021xResult)
{
    struct Case {
        const char* what;
        DWORD acmReason;
        bool withOnex;
        OnexResult onex;
        FailureKind kind;
    };
    const DWORD failure = OneXAuthFailure;
    const Case cases[] = {
        {"wrong pass phrase", 0x48014, false, {}, FailureKind::CredentialsRefused},
        {"key mismatch", 0x2800D, false, {}, FailureKind::CredentialsRefused},
        {"EAP failure alone says nothing about the password", 0x50005, false, {}, FailureKind::Other},
        {"user name or password rejected", 0x50005, true, Result(failure, 0x50005, true, 0x80420112),
         FailureKind::CredentialsRefused},
        {"credentials rejected", 0x50005, true, Result(failure, 0x50005, true, 0x80420111),
         FailureKind::CredentialsRefused},
        {"server certificate invalid", 0x50005, true, Result(failure, 0x50005, true, 0x80420201),
         FailureKind::ServerNotTrusted},
        {"server root not found", 0x50005, true, Result(failure, 0x50005, true, 0x80420400),
         FailureKind::ServerNotTrusted},
        {"no response to identity", 0x50007, true, Result(failure, 0x50007, false, 0), FailureKind::ServerNoAnswer},
        {"server never engaged", 0x50005, true, Result(failure, 0x50005, false, 0), FailureKind::ServerNoAnswer},
        {"generic EAP failure", 0x50005, true, Result(failure, 0x50005, true, 0x80420015), FailureKind::Other},
        {"association failure", 0x30001, false, {}, FailureKind::Other},
        // Windows' own prompt: from the 802.1X reason, or connection_complete's
        // alone; never taken for a server that did not answer.
        {"prompt could not be shown", 0x50004, true, Result(failure, 0x50004, false, 0), FailureKind::PromptFailed},
        {"prompt cancelled", 0x50011, true, Result(failure, 0x50011, false, 0), FailureKind::PromptCancelled},
        {"prompt not permitted", 0x50014, true, Result(failure, 0x50014, false, 0), FailureKind::PromptNotPermitted},
        {"prompt cancelled, ACM reason alone", 0x50011, false, {}, FailureKind::PromptCancelled},
        {"prompt cancelled, 802.1X reason alone", 0x50005, true, Result(failure, 0x50011, true, 0),
         FailureKind::PromptCancelled},
        // The tool set the credentials: Windows that cannot identify any did
        // not use them (Credential Guard), never a wrong password.
        {"credentials not identified", 0x50001, false, {}, FailureKind::CredentialsNotUsedByWindows},
        {"credentials not identified, in the 802.1X result", 0x50005, true, Result(failure, 0x50001, false, 0),
         FailureKind::CredentialsNotUsedByWindows},
        {"Windows asked, then gave up", 0x50001, true, Result(OneXAuthInProgress, 0x50001, false, 0),
         FailureKind::CredentialsNotUsedByWindows},
        {"explicit credentials invalid", 0x50012, false, {}, FailureKind::CredentialsRefused},
        // The user cancelled the prompt Windows showed for the credentials it
        // did not use: the cancel is what the user did last.
        {"Windows asked, the user cancelled", 0x50011, true, Result(OneXAuthInProgress, 0x50001, false, 0),
         FailureKind::PromptCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.kind, ClassifyFailure(c.acmReason, c.withOnex ? &c.onex : nullptr));
    }
}

TEST(FailureReasonTest, WindowsWaitingForTheUserIsAResultStillInProgress)
{
    EXPECT_TRUE(WaitsForUser(Result(OneXAuthInProgress, 0, true, 0x80420400)));
    EXPECT_TRUE(WaitsForUser(Result(OneXAuthInProgress, 0x50001, false, 0)));
    EXPECT_FALSE(WaitsForUser(Result(OneXAuthFailure, 0x50005, true, 0x80420400))) << "that is the end";
    EXPECT_FALSE(WaitsForUser(Result(OneXAuthInProgress, 0, true, 0))) << "an ordinary exchange";
}

TEST(FailureReasonTest, WindowsAskingForCredentialsIsTheInProgressResultThatCannotIdentifyThem)
{
    EXPECT_TRUE(AsksForCredentials(Result(OneXAuthInProgress, 0x50001, false, 0)));
    EXPECT_FALSE(AsksForCredentials(Result(OneXAuthInProgress, 0, true, 0x80420400))) << "a server to trust";
    EXPECT_FALSE(AsksForCredentials(Result(OneXAuthFailure, 0x50001, false, 0))) << "that is the end";
}

}  // namespace
