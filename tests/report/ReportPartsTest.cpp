// The diagnostic report's parts: the Windows product's name, a line of
// Windows' event log, and the text made of everything gathered.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "report/DiagnosticReport.h"
#include "report/WindowsVersion.h"
#include "report/WlanEventLog.h"

namespace {

struct ProductCase {
    DWORD build;
    const wchar_t* productName;
    const wchar_t* shown;
};

class Product : public testing::TestWithParam<ProductCase> {};

// Windows 11 still says "Windows 10" in its ProductName.
TEST_P(Product, NamesTheWindowsTheBuildIs)
{
    WindowsVersion v;
    v.major = 10;
    v.build = GetParam().build;
    v.productName = GetParam().productName;
    EXPECT_EQ(WindowsProductText(v), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Builds, Product,
                         testing::Values(ProductCase{19045, L"Windows 10 Pro", L"Windows 10 Pro"},
                                         ProductCase{21999, L"Windows 10 Enterprise", L"Windows 10 Enterprise"},
                                         ProductCase{22000, L"Windows 10 Enterprise", L"Windows 11 Enterprise"},
                                         ProductCase{26100, L"Windows 10 Education", L"Windows 11 Education"},
                                         ProductCase{26100, L"Windows 11 Pro", L"Windows 11 Pro"}));

TEST(WlanEvent, ALineHoldsTimeIdLevelAndMessage)
{
    const std::wstring xml =
        L"<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System>"
        L"<Provider Name='Microsoft-Windows-WLAN-AutoConfig' Guid='{9580D7DD-0379-4658-9870-D5BE7D52D6DE}'/>"
        L"<EventID>8002</EventID><Version>0</Version><Level>2</Level>"
        L"<TimeCreated SystemTime='2026-12-19T08:01:02.1234567Z'/></System>"
        L"<EventData><Data Name='SSID'>eduroam</Data></EventData></Event>";
    EXPECT_EQ(WlanEventLine(xml, L"WLAN AutoConfig service failed to connect\r\nto a wireless network."),
              L"2026-12-19T08:01:02.1234567Z 8002 level=2: WLAN AutoConfig service failed to connect  to a wireless "
              L"network.");
    // Without the publisher's text, the event's data stand in.
    EXPECT_EQ(WlanEventLine(xml, L""), L"2026-12-19T08:01:02.1234567Z 8002 level=2: <Data Name='SSID'>eduroam</Data>");
}

CertificateTime Day(WORD year, WORD month, WORD day)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    FILETIME file = {};
    SystemTimeToFileTime(&time, &file);
    return (static_cast<CertificateTime>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

ReportInputs Inputs()
{
    ReportInputs in;
    in.toolVersion = L"9.8.7";
    in.windows = {10, 0, 22631, 4602, L"Windows 10 Enterprise", L"Enterprise", L"23H2"};
    in.credentialGuard.state = CredentialGuard::Running;
    InterfaceSnapshot adapter;
    adapter.guid = {0x3C9D2B10, 0x5A6E, 0x4B7F, {0x8C, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF1}};
    adapter.description = L"Test Adapter";
    adapter.state = wlan_interface_state_connected;
    adapter.networksError = ERROR_ACCESS_DENIED;
    adapter.profiles = {{L"eduroam", ERROR_SUCCESS, WLAN_PROFILE_USER, L"<WLANProfile>p</WLANProfile>"},
                        {L"gone", ERROR_NOT_FOUND, 0, L""}};
    in.wlan.interfaces = {adapter};
    InterfaceDriver driver;
    driver.error = ERROR_NOT_FOUND;
    in.drivers = {driver};
    in.logPath = L"C:\\Orvane\\log.txt";
    in.log = L"first line\r\nsecond line\n";
    in.events.error = 15007;
    in.institutionPath = L"C:\\Orvane\\example.eap-config";
    in.institution.status = EapConfigStatus::Ok;
    in.institution.config.displayName = L"Example University";
    in.institution.config.ssids = {L"eduroam"};
    in.institution.config.helpdesk.email = L"helpdesk@example.edu";
    in.institution.config.rootExpiresSoon = Day(2027, 1, 15);
    return in;
}

ReportHeadings Headings()
{
    return {L"H-title", L"H-tool", L"H-windows", L"H-security", L"H-interfaces", L"H-networks", L"H-profiles",
            L"H-log", L"H-events", L"H-institution", L"[{0} unreadable: {1}]"};
}

TEST(DiagnosticReport, EverySectionInOrderAndWhatCouldNotBeReadWithItsError)
{
    const std::wstring text = ComposeReport(Inputs(), Headings());
    size_t at = 0;
    for (const wchar_t* part :
         {L"H-title", L"== H-tool ==", L"Orvane 9.8.7", L"== H-windows ==", L"product: Windows 11 Enterprise",
          L"version: 10.0.22631.4602", L"edition: Enterprise", L"release: 23H2", L"== H-security ==",
          L"Credential Guard: running", L"location consent: denied", L"== H-interfaces ==",
          L"Test Adapter {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1}", L"state: connected",
          L"driver: [the driver key unreadable: 1168]", L"== H-networks ==",
          L"[WlanGetAvailableNetworkList unreadable: 5]", L"== H-profiles ==", L"-- \"eduroam\" (Test Adapter) this user",
          L"<WLANProfile>p</WLANProfile>", L"[WlanGetProfile unreadable: 1168]", L"== H-institution ==",
          L"institution: Example University", L"root CA expires soon: 2027-01-15", L"email helpdesk@example.edu",
          L"== H-events ==", L"[Microsoft-Windows-WLAN-AutoConfig/Operational unreadable: 15007]", L"== H-log ==",
          L"first line\r\nsecond line\r\n"}) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::wstring::npos) << "missing or out of order: " << testing::PrintToString(part);
        at = found;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == L'\r') << "a bare line feed at " << i;
        }
    }
}

TEST(DiagnosticReport, AFileNotUsedSaysWhy)
{
    ReportInputs in = Inputs();
    in.institution.status = EapConfigStatus::RootExpired;
    in.institutionRefusal = L"expired on 2010-01-01";
    in.logError = ERROR_FILE_NOT_FOUND;
    in.credentialGuard = {CredentialGuard::Unknown, static_cast<HRESULT>(0x8004100E)};
    const std::wstring text = ComposeReport(in, Headings());
    EXPECT_NE(text.find(L"not used: expired on 2010-01-01"), std::wstring::npos) << testing::PrintToString(text);
    EXPECT_EQ(text.find(L"Example University"), std::wstring::npos);
    EXPECT_NE(text.find(L"[C:\\Orvane\\log.txt unreadable: 2]"), std::wstring::npos);
    EXPECT_NE(text.find(L"Credential Guard: off or unknown"), std::wstring::npos);
    EXPECT_NE(text.find(L"unreadable: 0x8004100E]"), std::wstring::npos);
}

}  // namespace
