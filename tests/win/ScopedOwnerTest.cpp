#include <gtest/gtest.h>

#include <vector>

#include "win/ScopedOwner.h"

namespace {

// Values 1, 2, 3... stand for resources; 0 is "nothing held". Every close is
// recorded, so a double close or a leak shows in the list.
std::vector<int> g_closed;

struct FakeTraits {
    using Value = int;
    static int Empty() { return 0; }
    static bool Held(int v) { return v != 0; }
    static bool Same(int a, int b) { return a == b; }
    static void Close(int v) { g_closed.push_back(v); }
};
using Owner = CScopedOwner<FakeTraits>;

class ScopedOwner : public testing::Test {
protected:
    void SetUp() override { g_closed.clear(); }
};

TEST_F(ScopedOwner, ClosesOnceOnEveryPath)
{
    struct Case {
        const char* what;
        void (*run)();
        std::vector<int> closed;
    };
    const Case cases[] = {
        {"destruction", [] { Owner a(1); }, {1}},
        {"empty owner", [] { Owner a; }, {}},
        {"reset to another",
         [] {
             Owner a(1);
             a.Reset(2);
             EXPECT_TRUE(g_closed == std::vector<int>{1});
         },
         {1, 2}},
        {"reset to the same",
         [] {
             Owner a(1);
             a.Reset(1);
             EXPECT_TRUE(g_closed.empty());
         },
         {1}},
        {"reset to nothing",
         [] {
             Owner a(1);
             a.Reset();
             EXPECT_FALSE(a.IsValid());
         },
         {1}},
        {"release",
         [] {
             Owner a(1);
             EXPECT_EQ(1, a.Release());
         },
         {}},
        {"move construction",
         [] {
             Owner a(1);
             Owner b(std::move(a));
             EXPECT_FALSE(a);
             EXPECT_EQ(1, b.Get());
         },
         {1}},
        {"move assignment",
         [] {
             Owner a(1);
             Owner b(2);
             b = std::move(a);
             EXPECT_TRUE(g_closed == std::vector<int>{2});
         },
         {2, 1}},
        {"self move",
         [] {
             Owner a(1);
             Owner& same = a;
             a = std::move(same);
             EXPECT_EQ(1, a.Get());
         },
         {1}},
        {"receive",
         [] {
             Owner a(1);
             *a.Receive() = 3;
             EXPECT_TRUE(g_closed == std::vector<int>{1});
         },
         {1, 3}},
    };
    for (const Case& c : cases) {
        g_closed.clear();
        c.run();
        EXPECT_EQ(c.closed, g_closed) << c.what;
    }
}

bool IsOpenHandle(HANDLE h)
{
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != FALSE;
}

TEST(Win32Handle, ClosesTheKernelObject)
{
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, raw);
    {
        CWin32Handle event(raw);
        CWin32Handle moved(std::move(event));
        EXPECT_FALSE(event.IsValid());
        EXPECT_TRUE(IsOpenHandle(raw));
    }
    EXPECT_FALSE(IsOpenHandle(raw));
}

TEST(Win32Handle, FailedOpenHoldsNothing)
{
    // CreateFileW fails with INVALID_HANDLE_VALUE, CreateEventW with null:
    // neither is closed, neither counts as held.
    CWin32Handle file(
        CreateFileW(L"Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(file.IsValid());
    CWin32Handle none;
    EXPECT_FALSE(none.IsValid());
}

TEST(RegKeyHandle, ClosesTheKey)
{
    HKEY raw = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_QUERY_VALUE, &raw));
    {
        CRegKeyHandle key(raw);
        EXPECT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryInfoKeyW(raw, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
