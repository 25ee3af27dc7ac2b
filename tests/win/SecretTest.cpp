#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "win/Secret.h"

namespace {

// An allocator that, when a buffer is given back, notes whether any of its
// bytes still held something: every buffer a secret used must come back
// zeroed.
struct Freed {
    size_t bytes;
    bool zeroed;
};
std::vector<Freed> g_freed;

template <typename T>
struct WatchingAllocator {
    using value_type = T;
    WatchingAllocator() = default;
    template <typename U>
    WatchingAllocator(const WatchingAllocator<U>&)
    {
    }
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
        bool zeroed = true;
        for (size_t i = 0; i < n * sizeof(T); ++i) zeroed = zeroed && bytes[i] == 0;
        g_freed.push_back({n * sizeof(T), zeroed});
        std::allocator<T>().deallocate(p, n);
    }
    bool operator==(const WatchingAllocator&) const { return true; }
    bool operator!=(const WatchingAllocator&) const { return false; }
};

using WatchedText = std::basic_string<wchar_t, std::char_traits<wchar_t>, WatchingAllocator<wchar_t>>;
using WatchedSecret = CSecret<WatchedText>;

// Longer than any text kept inside the string object itself.
const wchar_t kLong[] = L"correct horse battery staple, a long pass phrase";
const wchar_t kLonger[] = L"an even longer pass phrase that needs a larger buffer than the first one had";

bool AllFreedZeroed()
{
    for (const Freed& f : g_freed) {
        if (!f.zeroed) return false;
    }
    return true;
}

class Secret : public testing::Test {
protected:
    void SetUp() override { g_freed.clear(); }
};

TEST_F(Secret, WatchSeesAPlainStringLeaveItsText)
{
    {
        WatchedText plain(kLong);
    }
    ASSERT_EQ(1u, g_freed.size());
    EXPECT_FALSE(g_freed[0].zeroed) << "the watch itself would see nothing";
}

TEST_F(Secret, BuffersComeBackWiped)
{
    struct Case {
        const char* what;
        void (*run)();
    };
    const Case cases[] = {
        {"destruction", [] { WatchedSecret s(kLong); }},
        {"reassignment that grows",
         [] {
             WatchedSecret s(kLong);
             s = kLonger;
         }},
        {"reassignment that takes a buffer",
         [] {
             WatchedSecret s(kLong);
             s = WatchedText(kLonger);
         }},
        {"move assignment",
         [] {
             WatchedSecret a(kLong);
             WatchedSecret b(kLonger);
             b = std::move(a);
         }},
        {"move construction",
         [] {
             WatchedSecret a(kLong);
             WatchedSecret b(std::move(a));
         }},
        {"copy",
         [] {
             WatchedSecret a(kLong);
             WatchedSecret b = a.Copy();
         }},
        {"clear",
         [] {
             WatchedSecret s(kLong);
             s.clear();
             s = WatchedText(kLonger);
         }},
        {"written in place",
         [] {
             WatchedSecret s(kLong);
             s.Buffer().assign(kLonger);
         }},
    };
    for (const Case& c : cases) {
        g_freed.clear();
        c.run();
        EXPECT_FALSE(g_freed.empty()) << c.what;
        EXPECT_TRUE(AllFreedZeroed()) << c.what;
    }
}

// The bytes of a live secret object and of the buffer it points to.
template <typename S>
bool Holds(const S& secret, const std::wstring& text)
{
    const unsigned char* self = reinterpret_cast<const unsigned char*>(&secret);
    const std::string bytes(reinterpret_cast<const char*>(self), sizeof(S));
    const std::string needle(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes.find(needle) != std::string::npos;
}

// A short text lives inside the string object; moving it out or giving the
// secret a new value must wipe it there too.
TEST(SecretInline, ShortTextIsWipedWhereItLived)
{
    CSecretString source(L"pw12");
    ASSERT_TRUE(Holds(source, L"pw12")) << "kept inside the object";
    CSecretString target(std::move(source));
    EXPECT_EQ(L"pw12", target);
    EXPECT_TRUE(source.empty());
    EXPECT_FALSE(Holds(source, L"pw12"));

    target = L"x";
    EXPECT_FALSE(Holds(target, L"pw12"));
    EXPECT_EQ(L"x", target);
}

TEST(SecretValue, ReadsAndCompares)
{
    CSecretString a(L"secret");
    const std::wstring text = L"secret";
    EXPECT_TRUE(a == text);
    EXPECT_TRUE(text == a);
    EXPECT_TRUE(a == L"secret");
    EXPECT_TRUE(a != std::wstring(L"other"));
    CSecretString b = a.Copy();
    EXPECT_TRUE(a == b);
    EXPECT_EQ(6u, a.size());
    EXPECT_STREQ(L"secret", a.c_str());
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a != b);

    CSecretBytes bytes(std::vector<unsigned char>{1, 2, 3});
    EXPECT_EQ(3u, bytes.size());
    EXPECT_EQ(2, bytes.data()[1]);
}

}  // namespace
