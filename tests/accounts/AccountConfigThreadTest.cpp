#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/TestFiles.h"
#include "accounts/AccountConfig.h"

// A save on the connect worker's thread may meet the dialog's queries; each
// query must see a whole state, before or after a save.
TEST(AccountConfigThreads, SavesOnAWorkerMeetQueriesOnTheDialogThread)
{
    TempFolder dir;
    CAccountConfig store(dir.Config());
    store.LoadConfig();
    const int kSaves = 150;
    std::atomic<bool> done{false};

    std::thread worker([&] {
        for (int i = 0; i < kSaves; ++i) {
            AccountRecord r;
            r.savePassword = i % 2;
            r.password = r.savePassword ? L"pw" + std::to_wstring(i) : L"";
            store.SaveAccount(L"user" + std::to_wstring(i), std::move(r));
        }
        done = true;
    });

    size_t longest = 0;
    int rounds = 0;
    while (!done || rounds == 0) {
        ++rounds;
        std::list<std::wstring> names = store.GetAccountNames();
        ASSERT_GE(names.size(), longest) << "the list only grows";
        longest = names.size();
        int i = 0;
        for (const std::wstring& name : names) {
            ASSERT_EQ(L"user" + std::to_wstring(i), name);
            AccountRecord r = store.GetAccount(name);
            ASSERT_EQ(i % 2, r.savePassword);
            ++i;
        }
        std::wstring last = store.GetLastAccount();
        ASSERT_TRUE(last.empty() || last.compare(0, 4, L"user") == 0);
    }
    worker.join();

    EXPECT_EQ(static_cast<size_t>(kSaves), store.GetAccountNames().size());
    CAccountConfig reloaded(dir.Config());
    reloaded.LoadConfig();
    EXPECT_EQ(store.GetAccountNames(), reloaded.GetAccountNames());
    EXPECT_EQ(L"pw149", reloaded.GetAccount(L"user149").password);
}
