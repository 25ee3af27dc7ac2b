// Files the fuzz run found to lose accounts, kept as fixed cases.

#include <gtest/gtest.h>

#include <list>
#include <string>

#include <windows.h>

#include "accounts/AccountConfig.h"
#include "tests/common/TestFiles.h"

// An ANSI file whose first non-blank line begins with the bytes of a
// byte-order mark: the profile functions wrote it back without the blank
// line, read it as Unicode from then on, and the listed account was gone.
TEST(ConfigFuzzFindings, AnsiFileWithBomBytesAfterABlankLineKeepsItsAccounts)
{
    const char* const kBoms[] = {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"};
    for (const char* bom : kBoms) {
        SCOPED_TRACE(testing::Message() << "mark of " << std::string(bom).size() << " bytes");
        TempFolder dir;
        WriteFileBytes(dir.Config(), std::string("\r\n") + bom +
                                         "X\r\n[usr]\r\nlast=alice\r\ncount=2\r\nname0=alice\r\nname1=~~4E2D\r\n"
                                         "[alice]\r\npwd=\r\nauto=1\r\n[~~4E2D]\r\npwd=YWJj\r\n");
        std::wstring encodedNamesPassword;
        {
            CAccountConfig store(dir.Config());
            store.LoadConfig();
            ASSERT_EQ((std::list<std::wstring>{L"alice", L"\x4E2D"}), store.GetAccountNames());
            // Kept in the file's own (encoded) section: its password must stay.
            encodedNamesPassword = store.GetAccount(L"\x4E2D").password.str();
            if (GetACP() == 1252) {
                EXPECT_EQ(L"abc", encodedNamesPassword);
            }
            AccountRecord bob;
            store.SaveAccount(L"bob", std::move(bob));
        }
        CAccountConfig reloaded(dir.Config());
        reloaded.LoadConfig();
        EXPECT_EQ((std::list<std::wstring>{L"alice", L"\x4E2D", L"bob"}), reloaded.GetAccountNames());
        EXPECT_EQ(encodedNamesPassword, reloaded.GetAccount(L"\x4E2D").password);
        EXPECT_EQ(L"bob", reloaded.GetLastAccount());
        EXPECT_EQ(1, reloaded.GetAccount(L"alice").autoLogin);
    }
}
