// The clean removal against the simulated service: exactly the recorded
// profiles that are still the ones the tool added go, others stay; what
// could not be removed stays in the record for the next run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleanup/CleanRemoval.h"
#include "simwlan/WlanSimControl.h"
#include "tests/common/TestFiles.h"

namespace {

const GUID kGuid = {0x3C9D2B10, 0x5A6E, 0x4B7F, {0x8C, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF1}};
const GUID kUnpluggedGuid = {0x9C9D2B10, 0x5A6E, 0x4B7F, {0x8C, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF1}};

std::string Profile(const std::string& name, const std::string& scope)
{
    return "[profile]\nname = " + name + "\nssid = " + name +
           "\nauthentication = open\nencryption = none\nscope = " + scope + "\n";
}

const std::string kAdapter = "[interface]\nguid = {3C9D2B10-5A6E-4B7F-8C90-A1B2C3D4E5F1}\n"
                             "description = Test Adapter\nstate = disconnected\n";

std::string Journal()
{
    const DWORD n = WlanSimGetJournalUtf8(nullptr, 0);
    std::string text(n + 1, '\0');
    WlanSimGetJournalUtf8(&text[0], n + 1);
    text.resize(n);
    return text;
}

std::vector<std::string> DeleteLines(const std::string& journal)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < journal.size()) {
        size_t end = journal.find('\n', start);
        if (end == std::string::npos) end = journal.size();
        const std::string line = journal.substr(start, end - start);
        if (line.compare(0, 18, "WlanDeleteProfile ") == 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool Stored(const wchar_t* name)
{
    WlanSimProfileInfo info;
    return WlanSimGetProfileInfo(&kGuid, name, &info) != FALSE;
}

class CleanRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { WlanSimReset(); }
    void TearDown() override
    {
        EXPECT_EQ(0u, WlanSimOpenHandleCount()) << "client handle leaked";
        EXPECT_EQ(0u, WlanSimOutstandingBlockCount()) << "service list not released";
        WlanSimReset();
    }
    CleanupTargets Targets() const
    {
        return {m_folder.File(L"changes.txt"), {m_folder.File(L"config.ini"), m_folder.File(L"log.txt"),
                                               m_folder.File(L"language.txt")}};
    }
    void Record(const ChangeList& list) { ASSERT_TRUE(ReplaceChangeRecord(Targets().recordPath, list)); }

    TempFolder m_folder;
};

}  // namespace

TEST_F(CleanRemovalTest, OnlyTheRecordedProfilesThatAreStillTheToolsGo)
{
    const std::string scenario = kAdapter + Profile("Ours", "all_user") + Profile("Mine", "user") +
                                 Profile("Theirs", "all_user") + Profile("Policy", "group_policy") +
                                 Profile("Swapped", "user");
    ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str()));
    ChangeList recorded;
    recorded.profiles = {
        {L"Ours", kGuid, false},
        {L"Mine", kGuid, true},
        {L"Policy", kGuid, false},      // a group policy's now: never touched
        {L"Swapped", kGuid, false},     // the user's own now: someone else's
        {L"Vanished", kGuid, false},    // removed by hand meanwhile
        {L"Ours", kUnpluggedGuid, false},  // its adapter is not plugged in
    };
    recorded.roots = {L"00112233445566778899AABBCCDDEEFF00112233"};  // not in the store (any more)
    Record(recorded);
    WriteFileBytes(m_folder.File(L"config.ini"), "[usr]\r\n");
    WriteFileBytes(m_folder.File(L"log.txt"), "log");

    const CleanupPlan plan = PlanCleanup(Targets());
    EXPECT_FALSE(plan.Empty());
    EXPECT_FALSE(plan.rootsInStore);
    EXPECT_EQ(plan.files.size(), 2u);
    const CleanupResult result = RunCleanup(plan, Targets());

    EXPECT_EQ(result.profilesRemoved, 2);
    EXPECT_EQ(result.rootsRemoved, 0);
    EXPECT_EQ(result.filesRemoved, 2);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].kind, CleanupFailure::Kind::Profile);
    EXPECT_EQ(result.failures[0].name, L"Ours");
    for (const wchar_t* gone : {L"Ours", L"Mine"}) EXPECT_FALSE(Stored(gone)) << gone;
    for (const wchar_t* kept : {L"Theirs", L"Policy", L"Swapped"}) EXPECT_TRUE(Stored(kept)) << kept;
    const std::string journal = Journal();
    // One delete per profile that went, none for the others.
    const std::vector<std::string> deletes = DeleteLines(journal);
    ASSERT_EQ(deletes.size(), 2u) << journal;
    EXPECT_NE(deletes[0].find("name=\"Ours\" -> 0"), std::string::npos) << deletes[0];
    EXPECT_NE(deletes[1].find("name=\"Mine\" -> 0"), std::string::npos) << deletes[1];
    EXPECT_FALSE(FileExists(m_folder.File(L"config.ini")));
    EXPECT_FALSE(FileExists(m_folder.File(L"log.txt")));

    // Only what failed is left for the next run.
    const ChangeList left = ReadChangeRecord(Targets().recordPath);
    ASSERT_EQ(left.profiles.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(left.profiles[0].interfaceGuid, kUnpluggedGuid));
    EXPECT_TRUE(left.roots.empty());
}

TEST_F(CleanRemovalTest, ARefusedDeleteStaysRecordedAndGoesAtTheNextRun)
{
    const std::string scenario = kAdapter + Profile("Ours", "all_user") +
                                 "[fault]\ncall = WlanDeleteProfile\nerror = 5\nat = 1\n";
    ASSERT_TRUE(WlanSimLoadScenarioText(scenario.c_str()));
    ChangeList recorded;
    recorded.profiles = {{L"Ours", kGuid, false}};
    Record(recorded);

    CleanupResult first = RunCleanup(PlanCleanup(Targets()), Targets());
    ASSERT_EQ(first.failures.size(), 1u);
    EXPECT_EQ(first.failures[0].error, 5u);
    EXPECT_TRUE(Stored(L"Ours"));
    EXPECT_EQ(ReadChangeRecord(Targets().recordPath).profiles.size(), 1u);

    const CleanupResult second = RunCleanup(PlanCleanup(Targets()), Targets());
    EXPECT_FALSE(second.Failed());
    EXPECT_EQ(second.profilesRemoved, 1);
    EXPECT_FALSE(Stored(L"Ours"));
    EXPECT_TRUE(PlanCleanup(Targets()).Empty()) << "a third run finds nothing";
}
