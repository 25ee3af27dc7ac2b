// The adapter's driver found by its interface GUID among the network class's
// driver keys.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "report/InterfaceDriver.h"

namespace {

const GUID kAdapter = {0x3C9D2B10, 0x5A6E, 0x4B7F, {0x8C, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF1}};
const GUID kOther = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

class ClassKey : public testing::Test {
protected:
    const wchar_t* const kKey = L"Software\\OrvaneReportTest\\Class";

    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneReportTest");
        // Another adapter first; the wanted one written as the registry
        // keeps it, in lower case.
        Adapter(L"0000", L"{11111111-2222-3333-4444-555555555555}", L"Ethernet Driver");
        Adapter(L"0001", L"{3c9d2b10-5a6e-4b7f-8c90-a1b2c3d4e5f1}", L"Orvane Wi-Fi 6 Driver");
        // A key without the value is passed over.
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kKey) + L"\\Properties").c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr);
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvaneReportTest"); }

    void Adapter(const wchar_t* number, const wchar_t* guid, const wchar_t* description)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kKey) + L"\\" + number).c_str(), 0,
                                                 nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
        Set(key, L"NetCfgInstanceId", guid);
        Set(key, L"DriverDesc", description);
        Set(key, L"ProviderName", L"Orvane Test");
        Set(key, L"DriverVersion", L"23.60.1.2");
        Set(key, L"DriverDate", L"6-1-2026");
        RegCloseKey(key);
    }
    static void Set(HKEY key, const wchar_t* name, const std::wstring& value)
    {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

TEST_F(ClassKey, FindsTheKeyThatNamesTheInterface)
{
    const InterfaceDriver driver = ReadInterfaceDriver(HKEY_CURRENT_USER, kKey, kAdapter);
    ASSERT_TRUE(driver.found);
    EXPECT_EQ(driver.description, L"Orvane Wi-Fi 6 Driver");
    EXPECT_EQ(driver.provider, L"Orvane Test");
    EXPECT_EQ(driver.version, L"23.60.1.2");
    EXPECT_EQ(driver.date, L"6-1-2026");
    EXPECT_EQ(ReadInterfaceDriver(HKEY_CURRENT_USER, kKey, kOther).description, L"Ethernet Driver");
}

TEST_F(ClassKey, SaysWhyWhenThereIsNone)
{
    GUID unknown = kAdapter;
    unknown.Data1 = 0x12345678;
    const InterfaceDriver missing = ReadInterfaceDriver(HKEY_CURRENT_USER, kKey, unknown);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.error, static_cast<DWORD>(ERROR_NOT_FOUND));
    const InterfaceDriver noClass = ReadInterfaceDriver(HKEY_CURRENT_USER, L"Software\\OrvaneReportTest\\None", kAdapter);
    EXPECT_FALSE(noClass.found);
    EXPECT_EQ(noClass.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
