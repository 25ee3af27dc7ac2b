#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/TestFiles.h"
#include "accounts/Base64.h"
#include "accounts/PasswordCodec.h"

namespace {

std::string NarrowAscii(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w) {
        EXPECT_LT(static_cast<unsigned>(c), 0x80u);
        s += static_cast<char>(c);
    }
    return s;
}

std::wstring WideAscii(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// Opens a stored value with DPAPI directly; empty when it does not unprotect.
bool Unprotect(const std::wstring& value, std::string& plain)
{
    std::vector<unsigned char> sealed = Base64Decode(NarrowAscii(value));
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    plain.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return true;
}

std::wstring PlainBase64(const std::string& bytes)
{
    return WideAscii(Base64Encode(std::vector<unsigned char>(bytes.begin(), bytes.end())));
}

}  // namespace

TEST(PasswordCodec, EmptyStaysEmpty)
{
    EXPECT_EQ(L"", EncodePassword(L""));
    EXPECT_EQ(L"", DecodePassword(L""));
}

TEST(PasswordCodec, ProtectedRoundTripNeverHoldsThePasswordInClear)
{
    const std::wstring password = L"s3cret-Pass word!";
    std::wstring value = EncodePassword(password);
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(std::wstring::npos,
              value.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="));
    EXPECT_EQ(0u, value.size() % 4);
    EXPECT_NE(PlainBase64(ThreadAnsiBytes(password)), value);

    std::string plain;
    ASSERT_TRUE(Unprotect(value, plain)) << "value is not a DPAPI blob";
    EXPECT_EQ(ThreadAnsiBytes(password), plain) << "no terminating zero, code-page bytes only";

    EXPECT_EQ(password, DecodePassword(value));
    // Fresh protection each time, same password back.
    std::wstring again = EncodePassword(password);
    EXPECT_EQ(password, DecodePassword(again));
}

TEST(PasswordCodec, LongPasswordsRoundTrip)
{
    for (size_t len : {259u, 260u, 1000u, 5000u}) {
        std::wstring password;
        for (size_t i = 0; i < len; ++i) password += static_cast<wchar_t>(L'!' + i % 90);
        std::wstring value = EncodePassword(password);
        ASSERT_FALSE(value.empty()) << len;
        EXPECT_EQ(password, DecodePassword(value)) << len;
    }
}

struct LegacyCase {
    const char* name;
    std::wstring value;
    std::wstring expected;
};

TEST(PasswordCodec, ValueThatDoesNotUnprotectIsPlainBase64OfCodePageBytes)
{
    const LegacyCase cases[] = {
        {"plain ASCII", L"cGFzc3dvcmQ=", L"password"},
        {"unpadded", L"cGFzc3dvcmQ", L"password"},
        {"line breaks between groups", L"cGFz\r\nc3dv\ncmQ=\r\n", L"password"},
        {"cut at first zero byte", PlainBase64(std::string("ab\0cd", 5)), L"ab"},
        {"only a zero byte", L"AA==", L""},
        {"zero group", L"AAAA", L""},
        {"nothing but line breaks", L"\r\n", L""},
        {"garbage outside alphabet", L"!!!!", L""},
        {"one stray character", L"c", L""},
    };
    for (const LegacyCase& c : cases) EXPECT_EQ(c.expected, DecodePassword(c.value)) << c.name;
}

TEST(PasswordCodec, CorruptedProtectedValueDoesNotCrash)
{
    std::wstring value = EncodePassword(L"secret");
    ASSERT_GT(value.size(), 20u);
    value[10] = value[10] == L'A' ? L'B' : L'A';
    std::wstring decoded = DecodePassword(value);  // taken as plain bytes: some text, never the secret
    EXPECT_NE(L"secret", decoded);
    DecodePassword(value.substr(0, 7));  // a cut value: no crash, no over-read
}

// A value protected for someone else (a config.ini copied from another user
// or PC, or damaged after its header) does not unprotect here; read as plain
// Base64 it would give a one-character junk password that fails every login.
TEST(PasswordCodec, ProtectedValueOfAnotherUserLoadsAsNoPassword)
{
    std::wstring value = EncodePassword(L"secret");
    ASSERT_GT(value.size(), 60u);
    // In the sealed data near its end (the signature), past every header field.
    const size_t at = value.size() - 8;
    value[at] = value[at] == L'A' ? L'B' : L'A';
    const std::wstring decoded = DecodePassword(value);
    EXPECT_EQ(L"", decoded) << "length " << decoded.size() << " first "
                            << (decoded.empty() ? 0 : static_cast<int>(decoded[0]));
}

// The password's bytes are those of the thread's ANSI code page: 1252 by
// default, 936 in the run under LC_ALL=zh_CN.UTF-8.
TEST(PasswordCodec, BytesFollowTheThreadCodePage)
{
    const char* expectAcp = std::getenv("ORVANE_EXPECT_ACP");
    if (expectAcp) {
        ASSERT_EQ(static_cast<UINT>(std::atoi(expectAcp)), GetACP()) << "locale not in effect";
    }
    const UINT acp = GetACP();
    std::printf("ANSI code page %u\n", acp);

    const std::wstring western = L"p\u00E4ssw\u00F6rd";  // pässwörd
    const std::wstring chinese = L"\u5BC6\u7801abc";     // 密码abc

    struct Expect {
        std::wstring password;
        std::string bytes;  // empty: the code page cannot carry it, so nothing is stored
    };
    std::vector<Expect> expects;
    if (acp == 1252) {
        expects = {{western, "p\xE4ssw\xF6rd"}, {chinese, ""}};
    } else if (acp == 936) {
        expects = {{chinese, "\xC3\xDC\xC2\xEB"
                             "abc"},
                   {western, ""}};
    } else {
        GTEST_SKIP() << "code page " << acp << " has no table here";
    }

    for (const Expect& e : expects) {
        std::wstring value = EncodePassword(e.password);
        if (e.bytes.empty()) {
            EXPECT_EQ(L"", value) << "a password the code page would change must not be stored";
            continue;
        }
        std::string plain;
        ASSERT_TRUE(Unprotect(value, plain));
        EXPECT_EQ(e.bytes, plain);
        EXPECT_EQ(e.password, DecodePassword(value));
        // Files of older builds: the same bytes as plain Base64.
        EXPECT_EQ(e.password, DecodePassword(PlainBase64(e.bytes)));
    }
}
