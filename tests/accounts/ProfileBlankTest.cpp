// The one answer to "may the profile functions trim this unit", and what the
// account store makes of it for a name: one with such a unit at an end is
// stored encoded.

#include <gtest/gtest.h>

#include <string>

#include "accounts/AccountNameCodec.h"
#include "accounts/ProfileBlank.h"

TEST(ProfileBlank, UnitsSomeVersionMayTrim)
{
    const struct {
        wchar_t c;
        bool blank;
    } cases[] = {
        {0x00, true},   {L'\t', true},  {L'\n', true},  {0x1F, true},   {L' ', true},    {L'!', false},
        {L'a', false},  {0x7E, false},  {0x7F, true},   {0x80, false},  {0x85, true},    {0xA0, true},
        {0xAD, false},  {0x1680, true}, {0x180D, false},
        // A space separator in the character tables of Windows before Unicode 6.3.
        {0x180E, true}, {0x180F, false}, {0x1FFF, false}, {0x2000, true},  {0x200A, true},  {0x200B, true},
        {0x200C, false}, {0x2027, false}, {0x2028, true},  {0x2029, true},  {0x202F, true},  {0x205F, true},
        {0x2060, false}, {0x3000, true},  {0x3001, false}, {0xFEFF, true},  {0xFFFE, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.blank, MayBeProfileBlank(c.c)) << std::hex << static_cast<unsigned>(c.c);
    }
}

// Each blank at either end of an account name sends it through the encoded
// form, and the encoded form gives the name back; in the middle it does not.
TEST(ProfileBlank, DecidesWhichAccountNamesAreEncoded)
{
    for (wchar_t blank : {L' ', L'\t', wchar_t(0xA0), wchar_t(0x180E), wchar_t(0x2007), wchar_t(0x3000),
                          wchar_t(0xFEFF)}) {
        SCOPED_TRACE(static_cast<unsigned>(blank));
        for (const std::wstring& name : {std::wstring(1, blank) + L"user", L"user" + std::wstring(1, blank)}) {
            const std::wstring stored = StoredAccountName(name, false);
            EXPECT_EQ(stored.compare(0, 2, L"~~"), 0);
            EXPECT_EQ(AccountNameFromStored(stored), name);
        }
        if (blank >= 0x20) {
            const std::wstring inside = L"us" + std::wstring(1, blank) + L"er";
            EXPECT_EQ(StoredAccountName(inside, false), inside);
        }
    }
}
