// Keys and passwords out of every text the diagnostic report copies.

#include <gtest/gtest.h>

#include <string>

#include "report/SecretScrub.h"

namespace {

struct ScrubCase {
    const char* what;
    const wchar_t* text;
    const wchar_t* scrubbed;
};

class Scrub : public testing::TestWithParam<ScrubCase> {};

TEST_P(Scrub, TakesOutTheSecretAndNothingElse)
{
    const ScrubCase& c = GetParam();
    EXPECT_EQ(ScrubSecrets(c.text), c.scrubbed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Scrub,
    testing::Values(
        ScrubCase{"a profile's key",
                  L"<sharedKey><keyType>passPhrase</keyType><protected>false</protected><keyMaterial>S3cret!</keyMaterial>"
                  L"</sharedKey>",
                  L"<sharedKey><keyType>passPhrase</keyType><protected>false</protected><keyMaterial>(removed)"
                  L"</keyMaterial></sharedKey>"},
        ScrubCase{"a prefixed password keeps the user name beside it",
                  L"<MsChapV2:Username>alice</MsChapV2:Username><MsChapV2:Password>S3cret!</MsChapV2:Password>",
                  L"<MsChapV2:Username>alice</MsChapV2:Username><MsChapV2:Password>(removed)</MsChapV2:Password>"},
        ScrubCase{"any letter case", L"<KEYMATERIAL>S3cret!</keymaterial>", L"<KEYMATERIAL>(removed)</keymaterial>"},
        ScrubCase{"attributes on the tag", L"<Password xmlns=\"urn:x\">S3cret!</Password>",
                  L"<Password xmlns=\"urn:x\">(removed)</Password>"},
        ScrubCase{"every one of several", L"<keyMaterial>a1</keyMaterial> x <UserPassword>b2</UserPassword>",
                  L"<keyMaterial>(removed)</keyMaterial> x <UserPassword>(removed)</UserPassword>"},
        ScrubCase{"a credentials block whole", L"<Credentials><Password>S3cret!</Password><x>y</x></Credentials>z",
                  L"<Credentials>(removed)</Credentials>z"},
        // A log line cut short leaves the element open: the rest of its line goes.
        ScrubCase{"an element left open", L"a <keyMaterial>S3cret!\r\nnext line", L"a <keyMaterial>(removed)\r\nnext line"},
        ScrubCase{"an empty element", L"<keyMaterial/>rest", L"<keyMaterial/>rest"},
        ScrubCase{"a longer name is not the secret's", L"<keyMaterialType>v</keyMaterialType><PasswordHint>h</PasswordHint>",
                  L"<keyMaterialType>v</keyMaterialType><PasswordHint>h</PasswordHint>"},
        ScrubCase{"no secret", L"<name>home</name> 密码：****", L"<name>home</name> 密码：****"}));

}  // namespace
