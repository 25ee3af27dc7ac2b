// Removing a saved account: the list is written anew without it and without
// gaps, its section and stored password leave the file, the last account
// moves on, and every other account keeps what it had.

#include <gtest/gtest.h>

#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "IniTestReader.h"
#include "accounts/AccountConfig.h"
#include "tests/common/TestFiles.h"

namespace {

using Names = std::list<std::wstring>;
using Lines = std::vector<std::wstring>;

AccountRecord Saved(const std::wstring& password)
{
    AccountRecord r;
    r.savePassword = password.empty() ? 0 : 1;
    r.password = password;
    return r;
}

// The list section's lines as the reader sees them.
Lines ListLines(const IniTestReader& ini)
{
    Lines lines;
    for (const IniSection* s : ini.Find(L"usr"))
        for (const auto& kv : s->keys) lines.push_back(kv.first + L"=" + kv.second);
    return lines;
}

}  // namespace

TEST(AccountRemoval, TheListIsWrittenAnewAndTheLastAccountMovesOn)
{
    struct Case {
        const char* what;
        Names saved;  // in this order, the last one saved is the last account
        std::wstring removed;
        Lines list;  // the list section afterwards
    };
    const Case cases[] = {
        {"not the last", {L"a", L"b", L"c"}, L"b", {L"last=c", L"count=2", L"name0=a", L"name1=c"}},
        {"the last", {L"a", L"b", L"c"}, L"c", {L"last=a", L"count=2", L"name0=a", L"name1=b"}},
        {"the only one", {L"a"}, L"a", {L"count=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        {
            CAccountConfig store(dir.Config());
            store.LoadConfig();
            for (const std::wstring& name : c.saved) store.SaveAccount(name, Saved(L"pw-" + name));
            EXPECT_TRUE(store.RemoveAccount(c.removed));
            Names left = c.saved;
            left.remove(c.removed);
            EXPECT_EQ(left, store.GetAccountNames());
            EXPECT_EQ(L"", store.GetAccount(c.removed).password.str()) << "the password stayed in memory";
        }
        const IniTestReader ini(dir.Config());
        EXPECT_TRUE(ini.unicode());
        EXPECT_EQ(c.list, ListLines(ini));
        EXPECT_TRUE(ini.Find(c.removed).empty()) << "the removed account's section is left";

        CAccountConfig next(dir.Config());
        next.LoadConfig();
        Names left = c.saved;
        left.remove(c.removed);
        EXPECT_EQ(left, next.GetAccountNames());
        EXPECT_EQ(left.empty() ? std::wstring() : c.list[0].substr(5), next.GetLastAccount()) << "the last account";
        for (const std::wstring& name : left) EXPECT_EQ(L"pw-" + name, next.GetAccount(name).password.str()) << name;
        EXPECT_EQ(L"", next.GetAccount(c.removed).password.str());
    }
}

// A hand-written list with gaps and a name listed twice: every row of the
// name goes, no name key is left beyond the new count, and the account not
// asked for yet keeps its stored password.
TEST(AccountRemoval, GapsAndTwiceListedNamesLeaveNoKeyBehind)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), "[usr]\r\nlast=b\r\ncount=5\r\nname0=b\r\nname2=a\r\nname4=b\r\n"
                                 "[a]\r\npwd=cGFzc3dvcmQ=\r\nauto=0\r\n[b]\r\npwd=Ym9icw==\r\nauto=0\r\n");
    {
        CAccountConfig store(dir.Config());
        store.LoadConfig();
        ASSERT_EQ((Names{L"b", L"a", L"b"}), store.GetAccountNames());
        EXPECT_TRUE(store.RemoveAccount(L"b"));
        EXPECT_EQ((Names{L"a"}), store.GetAccountNames());
        EXPECT_EQ(L"password", store.GetAccount(L"a").password.str());
        // A later save appends after the rewritten list.
        EXPECT_TRUE(store.SaveAccount(L"d", Saved(L"")));
    }
    const IniTestReader ini(dir.Config());
    EXPECT_EQ((Lines{L"last=d", L"count=2", L"name0=a", L"name1=d"}), ListLines(ini));
    EXPECT_TRUE(ini.Find(L"b").empty());
    CAccountConfig next(dir.Config());
    next.LoadConfig();
    EXPECT_EQ(L"password", next.GetAccount(L"a").password.str());
}

TEST(AccountRemoval, ASectionAnotherNameSharesOrTheListsOwnIsKept)
{
    TempFolder dir;
    {
        CAccountConfig store(dir.Config());
        store.LoadConfig();
        store.SaveAccount(L"Bob", Saved(L"shared"));
        store.SaveAccount(L"bob", Saved(L"shared"));
        store.SaveAccount(L"usr", Saved(L"listed"));
        EXPECT_TRUE(store.RemoveAccount(L"bob"));
        EXPECT_TRUE(store.RemoveAccount(L"usr"));
        EXPECT_EQ((Names{L"Bob"}), store.GetAccountNames());
    }
    const IniTestReader ini(dir.Config());
    EXPECT_EQ((Lines{L"last=Bob", L"count=1", L"name0=Bob"}), ListLines(ini)) << "the list lost keys or kept usr's";
    CAccountConfig next(dir.Config());
    next.LoadConfig();
    EXPECT_EQ(L"shared", next.GetAccount(L"Bob").password.str()) << "Bob's section went with bob";
}

TEST(AccountRemoval, AnUnknownNameChangesNothing)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), "[usr]\r\nlast=a\r\ncount=1\r\nname0=a\r\n[a]\r\npwd=\r\nauto=0\r\n");
    const std::string before = ReadFileBytes(dir.Config());
    CAccountConfig store(dir.Config());
    store.LoadConfig();
    EXPECT_TRUE(store.RemoveAccount(L"A")) << "names are exact";
    EXPECT_TRUE(store.RemoveAccount(L""));
    EXPECT_EQ(before, ReadFileBytes(dir.Config()));
    EXPECT_EQ((Names{L"a"}), store.GetAccountNames());
}
