// Whether Credential Guard runs: the tests' variable answers when set, and a
// PC whose WMI has no Device Guard namespace (Wine) has none, without a wait.

#include <gtest/gtest.h>

#include <windows.h>

#include "win/CredentialGuard.h"

namespace {

class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : m_name(name)
    {
        ::SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { ::SetEnvironmentVariableW(m_name, nullptr); }

private:
    const wchar_t* m_name;
};

}  // namespace

TEST(CredentialGuard, TheTestsVariableAnswersWhenItIsOnOrOff)
{
    struct Case {
        const wchar_t* value;
        CredentialGuard state;
    };
    const Case cases[] = {
        {L"on", CredentialGuard::Running},
        {L"ON", CredentialGuard::Running},
        {L"off", CredentialGuard::Off},
        // Anything else is no answer: WMI decides, and Wine has no Device Guard.
        {L"yes", CredentialGuard::Off},
        {L"", CredentialGuard::Off},
    };
    for (const Case& c : cases) {
        const ScopedVariable variable(L"ORVANE_CREDENTIAL_GUARD", c.value);
        EXPECT_EQ(c.state, CredentialGuardState()) << static_cast<int>(wcslen(c.value));
    }
}

TEST(CredentialGuard, WithoutTheDeviceGuardNamespaceItIsOffAtOnce)
{
    ::SetEnvironmentVariableW(L"ORVANE_CREDENTIAL_GUARD", nullptr);
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(CredentialGuard::Off, CredentialGuardState());
    const DWORD first = ::GetTickCount() - start;
    printf("WMI answered in %lu ms\n", static_cast<unsigned long>(first));
    EXPECT_LT(first, 5000u);
    // Asked once: the second answer is kept.
    const DWORD again = ::GetTickCount();
    EXPECT_EQ(CredentialGuard::Off, CredentialGuardState());
    EXPECT_LT(::GetTickCount() - again, 50u);
}
