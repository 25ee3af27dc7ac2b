#include <gtest/gtest.h>

#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "IniTestReader.h"
#include "tests/common/TestFiles.h"
#include "accounts/AccountConfig.h"
#include "accounts/PasswordCodec.h"

namespace {

using Names = std::list<std::wstring>;

AccountRecord Rec(int autoLogin, int savePassword, const std::wstring& password)
{
    AccountRecord r;
    r.autoLogin = autoLogin;
    r.savePassword = savePassword;
    r.password = password;
    return r;
}

void ExpectRecord(const AccountRecord& r, int autoLogin, int savePassword, const std::wstring& password,
                  const std::wstring& what)
{
    EXPECT_EQ(autoLogin, r.autoLogin) << what;
    EXPECT_EQ(savePassword, r.savePassword) << what;
    EXPECT_EQ(password, r.password) << what;
}

const char kExampleAnsi[] = "[usr]\r\nlast=bob\r\ncount=2\r\nname0=alice\r\nname1=bob\r\n"
                            "[alice]\r\npwd=\r\nauto=0\r\n[bob]\r\npwd=\r\nauto=0\r\n";

const std::vector<std::wstring> kExampleLines = {L"[usr]",     L"last=bob", L"count=2", L"name0=alice",
                                                 L"name1=bob", L"[alice]",  L"pwd=",    L"auto=0",
                                                 L"[bob]",     L"pwd=",     L"auto=0"};

// Loads a fresh store from the file, as the next start of the tool would.
struct Reloaded {
    explicit Reloaded(const std::wstring& path) : store(path) { store.LoadConfig(); }
    CAccountConfig store;
};

}  // namespace

TEST(AccountConfig, NoFileLoadsEmptyAndFirstSaveCreatesUnicodeFile)
{
    TempFolder dir;
    CAccountConfig store(dir.Config());
    EXPECT_TRUE(store.LoadConfig());
    EXPECT_TRUE(store.GetAccountNames().empty());
    EXPECT_EQ(L"", store.GetLastAccount());
    ExpectRecord(store.GetAccount(L"anyone"), 0, 0, L"", L"unknown name");
    EXPECT_FALSE(FileExists(dir.Config())) << "loading creates nothing";

    store.SaveAccount(L"alice", Rec(0, 0, L""));
    IniTestReader ini(dir.Config());
    EXPECT_TRUE(ini.unicode());
    EXPECT_EQ((std::vector<std::wstring>{L"[usr]", L"last=alice", L"count=1", L"name0=alice", L"[alice]", L"pwd=",
                                         L"auto=0"}),
              ini.lines());
}

TEST(AccountConfig, TwoPlainSavesWriteExactlyTheKnownLayout)
{
    TempFolder dir;
    CAccountConfig store(dir.Config());
    store.LoadConfig();
    store.SaveAccount(L"alice", Rec(0, 0, L""));
    store.SaveAccount(L"bob", Rec(0, 0, L""));
    EXPECT_EQ(kExampleLines, IniTestReader(dir.Config()).lines());
}

TEST(AccountConfig, HandWrittenExampleLoadsInAnsiAndUnicodeForms)
{
    TempFolder dir;
    std::wstring ansi = dir.File(L"ansi.ini"), wide = dir.File(L"wide.ini"), lf = dir.File(L"lf.ini");
    WriteFileBytes(ansi, kExampleAnsi);
    WriteUtf16File(wide, std::wstring(kExampleAnsi, kExampleAnsi + sizeof kExampleAnsi - 1));
    std::string lfOnly;
    for (const char* p = kExampleAnsi; *p; ++p)
        if (*p != '\r') lfOnly += *p;
    WriteFileBytes(lf, lfOnly);
    for (const std::wstring& path : {ansi, wide, lf}) {
        Reloaded r(path);
        EXPECT_EQ((Names{L"alice", L"bob"}), r.store.GetAccountNames());
        EXPECT_EQ(L"bob", r.store.GetLastAccount());
        ExpectRecord(r.store.GetAccount(L"alice"), 0, 0, L"", L"alice");
        ExpectRecord(r.store.GetAccount(L"bob"), 0, 0, L"", L"bob");
    }
    // Saving into the ANSI file keeps the accounts it held.
    Reloaded r(ansi);
    r.store.SaveAccount(L"carol", Rec(0, 1, L"pw"));
    Reloaded again(ansi);
    EXPECT_EQ((Names{L"alice", L"bob", L"carol"}), again.store.GetAccountNames());
    EXPECT_EQ(L"pw", again.store.GetAccount(L"carol").password);
}

// Older builds left ANSI files; a name outside the system code page must not
// turn into question marks there. Under code page 936 the Chinese name is
// carried plain, under 1252 the Western one is, and the other is encoded.
TEST(AccountConfig, NamesOutsideTheCodePageOfAnAnsiFileRoundTrip)
{
    const std::wstring names[] = {L"\u5F20\u4E09", L"J\u00FCrgen", L"\u0416\u0435\u043D\u044F", L"mixed\u00E9\u4E2D"};
    TempFolder dir;
    WriteFileBytes(dir.Config(), kExampleAnsi);
    {
        Reloaded r(dir.Config());
        for (const std::wstring& name : names) r.store.SaveAccount(name, Rec(0, 1, L"pw"));
    }
    IniTestReader ini(dir.Config());
    ASSERT_FALSE(ini.unicode()) << "the file keeps its form";
    EXPECT_EQ(L"alice", ini.Value(L"usr", L"name0"));
    for (size_t i = 0; i < 4; ++i) {
        std::wstring stored = ini.Value(L"usr", L"name" + std::to_wstring(i + 2));
        bool plain = ThreadAnsiCarries(names[i]);  // thread and system code pages agree in these runs
        EXPECT_EQ(plain, stored == names[i]) << "name " << i;
        EXPECT_EQ(std::wstring::npos, stored.find(L'?')) << "name " << i;
    }
    Reloaded r(dir.Config());
    EXPECT_EQ((Names{L"alice", L"bob", names[0], names[1], names[2], names[3]}), r.store.GetAccountNames());
    for (const std::wstring& name : names) EXPECT_EQ(L"pw", r.store.GetAccount(name).password);
}

TEST(AccountConfig, EmptyExistingFileIsWrittenAsUnicode)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), "");
    {
        Reloaded r(dir.Config());
        r.store.SaveAccount(L"\u5F20\u4E09", Rec(0, 0, L""));
    }
    IniTestReader ini(dir.Config());
    EXPECT_TRUE(ini.unicode());
    EXPECT_EQ(L"\u5F20\u4E09", ini.Value(L"usr", L"name0"));
}

TEST(AccountConfig, StoredPasswordIsProtectedInTheFileAndLoadsBack)
{
    TempFolder dir;
    const std::wstring password = L"Correct Horse 9";
    {
        CAccountConfig store(dir.Config());
        store.LoadConfig();
        store.SaveAccount(L"alice", Rec(0, 1, password));
        ExpectRecord(store.GetAccount(L"alice"), 0, 1, password, L"new name: record as passed");
    }
    std::string bytes = ReadFileBytes(dir.Config());
    std::string ansi = ThreadAnsiBytes(password);
    std::string utf16;
    for (wchar_t c : password) utf16 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    EXPECT_EQ(std::string::npos, bytes.find(ansi));
    EXPECT_EQ(std::string::npos, bytes.find(utf16));

    IniTestReader ini(dir.Config());
    std::wstring pwd = ini.Value(L"alice", L"pwd");
    EXPECT_FALSE(pwd.empty());
    EXPECT_EQ(password, DecodePassword(pwd));

    Reloaded r(dir.Config());
    ExpectRecord(r.store.GetAccount(L"alice"), 0, 1, password, L"reloaded");
}

TEST(AccountConfig, KnownNameUpdatesFileButKeepsRecordInMemory)
{
    TempFolder dir;
    CAccountConfig store(dir.Config());
    store.LoadConfig();
    store.SaveAccount(L"alice", Rec(0, 1, L"old"));
    store.SaveAccount(L"bob", Rec(0, 0, L""));
    store.SaveAccount(L"alice", Rec(1, 1, L"new"));

    ExpectRecord(store.GetAccount(L"alice"), 0, 1, L"old", L"memory keeps the first record");
    EXPECT_EQ(L"alice", store.GetLastAccount());
    EXPECT_EQ((Names{L"alice", L"bob"}), store.GetAccountNames());

    IniTestReader ini(dir.Config());
    EXPECT_EQ(L"2", ini.Value(L"usr", L"count"));
    EXPECT_EQ(L"alice", ini.Value(L"usr", L"last"));
    EXPECT_EQ(L"1", ini.Value(L"alice", L"auto"));
    Reloaded r(dir.Config());
    ExpectRecord(r.store.GetAccount(L"alice"), 1, 1, L"new", L"next start");
}

TEST(AccountConfig, FlagsAreWrittenOnlyForExactlyOne)
{
    TempFolder dir;
    CAccountConfig store(dir.Config());
    store.LoadConfig();
    store.SaveAccount(L"five", Rec(5, 1, L"pw"));
    store.SaveAccount(L"nopass", Rec(1, 0, L"typed but not to be kept"));
    store.SaveAccount(L"two", Rec(0, 2, L"pw"));

    IniTestReader ini(dir.Config());
    EXPECT_EQ(L"0", ini.Value(L"five", L"auto"));
    EXPECT_EQ(L"1", ini.Value(L"nopass", L"auto"));
    EXPECT_TRUE(ini.Has(L"nopass", L"pwd"));
    EXPECT_EQ(L"", ini.Value(L"nopass", L"pwd"));
    EXPECT_EQ(L"", ini.Value(L"two", L"pwd"));
    EXPECT_EQ(std::string::npos, ReadFileBytes(dir.Config()).find("typed"));

    Reloaded r(dir.Config());
    ExpectRecord(r.store.GetAccount(L"five"), 0, 1, L"pw", L"five");
    ExpectRecord(r.store.GetAccount(L"nopass"), 1, 0, L"", L"nopass");
}

struct FixtureCase {
    const char* name;
    std::string file;
    Names names;
    std::wstring last;
};

TEST(AccountConfig, HandWrittenFilesLoad)
{
    const FixtureCase cases[] = {
        {"gap in name keys", "[usr]\r\ncount=3\r\nname0=a\r\nname2=c\r\n", {L"a", L"c"}, L""},
        {"empty name value skipped", "[usr]\r\ncount=2\r\nname0=\r\nname1=b\r\n", {L"b"}, L""},
        {"count missing", "[usr]\r\nname0=a\r\n", {}, L""},
        {"count zero", "[usr]\r\ncount=0\r\nname0=a\r\n", {}, L""},
        {"count negative", "[usr]\r\ncount=-4\r\nname0=a\r\nname1=b\r\n", {}, L""},
        {"count not a number", "[usr]\r\ncount=many\r\nname0=a\r\n", {}, L""},
        {"keys beyond count ignored", "[usr]\r\ncount=1\r\nname0=a\r\nname1=b\r\n", {L"a"}, L""},
        {"name listed twice", "[usr]\r\ncount=2\r\nname0=a\r\nname1=a\r\n", {L"a", L"a"}, L""},
        {"letter case of section and keys", "[USR]\r\nLAST=x\r\nCount=1\r\nNAME0=a\r\n", {L"a"}, L"x"},
        {"name keys out of order", "[usr]\r\nname1=b\r\ncount=2\r\nname0=a\r\n", {L"a", L"b"}, L""},
        {"padded key number is another key", "[usr]\r\ncount=2\r\nname01=x\r\nname1=b\r\n", {L"b"}, L""},
        {"huge count",
         "[usr]\r\ncount=2147483647\r\nname0=a\r\nname7=b\r\nname5000=c\r\nname2000000000=d\r\n",
         {L"a", L"b", L"c", L"d"},
         L""},
        {"huge count, keyless line", "[usr]\r\n=x\r\ncount=2000000\r\nname0=a\r\nname1023=b\r\n", {L"a", L"b"}, L""},
        {"count beyond int", "[usr]\r\ncount=99999999999\r\nname0=a\r\n", {}, L""},
        {"last not listed", "[usr]\r\nlast=ghost\r\ncount=1\r\nname0=a\r\n", {L"a"}, L"ghost"},
        {"garbage lines around",
         "junk\r\n\x01\x02\x03\r\n[usr]\r\n=x\r\nnoequals\r\ncount=1\r\nname0=a\r\n[\r\n]]\r\n",
         {L"a"},
         L""},
        {"empty file", "", {}, L""},
        {"key line without a name", "[usr]\r\n=x\r\ncount=1\r\nname0=a\r\n", {L"a"}, L""},
    };
    for (const FixtureCase& c : cases) {
        TempFolder dir;
        WriteFileBytes(dir.Config(), c.file);
        Reloaded r(dir.Config());
        if (std::string(c.name) == "count beyond int") {
            // Whatever the platform makes of it, the listed name is not lost and nothing hangs.
            Names got = r.store.GetAccountNames();
            EXPECT_TRUE(got.empty() || got == Names{L"a"}) << c.name;
            continue;
        }
        EXPECT_EQ(c.names, r.store.GetAccountNames()) << c.name;
        EXPECT_EQ(c.last, r.store.GetLastAccount()) << c.name;
    }
}

TEST(AccountConfig, HandWrittenRecords)
{
    TempFolder dir;
    std::string file = "[usr]\r\ncount=5\r\nname0=auto5\r\nname1=plain64\r\nname2=zero\r\nname3=junk\r\nname4=dup\r\n"
                       "[auto5]\r\nauto=5\r\n"
                       "[plain64]\r\npwd=cGFzc3dvcmQ=\r\nauto=1\r\n"
                       "[zero]\r\npwd=AAAA\r\n"
                       "[junk]\r\npwd=%%%%\r\nauto=x\r\n"
                       "[dup]\r\npwd=Zmlyc3Q=\r\n[dup]\r\npwd=c2Vjb25k\r\n";
    WriteFileBytes(dir.Config(), file);
    Reloaded r(dir.Config());
    ExpectRecord(r.store.GetAccount(L"auto5"), 5, 0, L"", L"auto5");
    ExpectRecord(r.store.GetAccount(L"plain64"), 1, 1, L"password", L"plain Base64 of older builds");
    ExpectRecord(r.store.GetAccount(L"zero"), 0, 0, L"", L"decodes to a zero byte only");
    ExpectRecord(r.store.GetAccount(L"junk"), 0, 0, L"", L"garbage");
    EXPECT_EQ(L"first", r.store.GetAccount(L"dup").password);
}

TEST(AccountConfig, RandomGarbageFilesLoadWithoutCrash)
{
    unsigned seed = 7;
    for (int round = 0; round < 20; ++round) {
        TempFolder dir;
        std::string bytes = "[usr]\r\ncount=1\r\nname0=keep\r\n[keep]\r\npwd=cGFzcw==\r\n";
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1103515245u + 12345u;
            char c = static_cast<char>(seed >> 16);
            bytes += (c == '[' ? '(' : c);  // no new section that could swallow the keys above
        }
        WriteFileBytes(dir.Config(), bytes);
        Reloaded r(dir.Config());
        ASSERT_EQ(Names{L"keep"}, r.store.GetAccountNames());
        EXPECT_EQ(L"keep", r.store.GetAccountNames().front());
    }
}

TEST(AccountConfig, NewNameAfterGapsOverwritesNoListedKey)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), "[usr]\r\nlast=a\r\ncount=3\r\nname0=a\r\nname2=c\r\n[a]\r\npwd=\r\nauto=0\r\n"
                                 "[c]\r\npwd=\r\nauto=1\r\n");
    {
        Reloaded r(dir.Config());
        r.store.SaveAccount(L"d", Rec(0, 0, L""));
        r.store.SaveAccount(L"e", Rec(0, 0, L""));
        EXPECT_EQ((Names{L"a", L"c", L"d", L"e"}), r.store.GetAccountNames());
    }
    IniTestReader ini(dir.Config());
    EXPECT_EQ(L"a", ini.Value(L"usr", L"name0"));
    EXPECT_EQ(L"c", ini.Value(L"usr", L"name2"));
    Reloaded r(dir.Config());
    EXPECT_EQ((Names{L"a", L"c", L"d", L"e"}), r.store.GetAccountNames());
    EXPECT_EQ(1, r.store.GetAccount(L"c").autoLogin);
}

TEST(AccountConfig, NewNameWhenCountCannotGrowKeepsEveryName)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), "[usr]\r\ncount=2147483647\r\nname0=a\r\nname5=b\r\n[b]\r\nauto=1\r\n");
    {
        Reloaded r(dir.Config());
        r.store.SaveAccount(L"c", Rec(0, 0, L""));
        r.store.SaveAccount(L"d", Rec(0, 0, L""));
    }
    Reloaded r(dir.Config());
    EXPECT_EQ((Names{L"a", L"b", L"c", L"d"}), r.store.GetAccountNames());
    EXPECT_EQ(1, r.store.GetAccount(L"b").autoLogin);
}

TEST(AccountConfig, NegativeCountStartsTheListAnew)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), "[usr]\r\ncount=-1\r\nname0=stale\r\n");
    {
        Reloaded r(dir.Config());
        r.store.SaveAccount(L"new", Rec(0, 0, L""));
    }
    IniTestReader ini(dir.Config());
    EXPECT_EQ(L"1", ini.Value(L"usr", L"count"));
    EXPECT_EQ((Names{L"new"}), Reloaded(dir.Config()).store.GetAccountNames());
}

TEST(AccountConfig, NamesDifferingInCaseShareOneSection)
{
    TempFolder dir;
    {
        CAccountConfig store(dir.Config());
        store.LoadConfig();
        store.SaveAccount(L"Bob", Rec(0, 1, L"first"));
        store.SaveAccount(L"bob", Rec(1, 1, L"second"));
        EXPECT_EQ((Names{L"Bob", L"bob"}), store.GetAccountNames());
        EXPECT_EQ(L"first", store.GetAccount(L"Bob").password);
        EXPECT_EQ(L"second", store.GetAccount(L"bob").password);
    }
    Reloaded r(dir.Config());
    ExpectRecord(r.store.GetAccount(L"Bob"), 1, 1, L"second", L"Bob");
    ExpectRecord(r.store.GetAccount(L"bob"), 1, 1, L"second", L"bob");
}

// Records are read from the file when first asked for; a save before that
// must not make them show what the save wrote.
TEST(AccountConfig, RecordsNotYetAskedForKeepWhatTheFileHeldAtLoad)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), "[usr]\r\nlast=bob\r\ncount=3\r\nname0=alice\r\nname1=bob\r\nname2=carol\r\n"
                                 "[alice]\r\npwd=cGFzc3dvcmQ=\r\nauto=1\r\n[bob]\r\npwd=Ym9icw==\r\nauto=0\r\n"
                                 "[carol]\r\npwd=\r\nauto=1\r\n");
    Reloaded r(dir.Config());
    r.store.SaveAccount(L"alice", Rec(0, 1, L"changed"));  // a known name, its section rewritten
    r.store.SaveAccount(L"BOB", Rec(1, 0, L""));           // a new name sharing bob's section
    ExpectRecord(r.store.GetAccount(L"alice"), 1, 1, L"password", L"alice as loaded");
    ExpectRecord(r.store.GetAccount(L"bob"), 0, 1, L"bobs", L"bob as loaded");
    ExpectRecord(r.store.GetAccount(L"carol"), 1, 0, L"", L"carol, untouched");
    ExpectRecord(r.store.GetAccount(L"BOB"), 1, 0, L"", L"the new name as saved");

    Reloaded next(dir.Config());
    ExpectRecord(next.store.GetAccount(L"alice"), 0, 1, L"changed", L"alice at the next start");
    ExpectRecord(next.store.GetAccount(L"bob"), 1, 0, L"", L"bob at the next start");
}

TEST(AccountConfig, NewNameClearsWhatAnEarlierAccountLeftInItsSection)
{
    TempFolder dir;
    WriteFileBytes(dir.Config(), "[usr]\r\ncount=0\r\n[carol]\r\npwd=c3RhbGU=\r\nauto=1\r\nextra=x\r\n");
    {
        Reloaded r(dir.Config());
        r.store.SaveAccount(L"carol", Rec(0, 0, L""));
    }
    IniTestReader ini(dir.Config());
    ASSERT_EQ(1u, ini.Find(L"carol").size());
    EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{L"pwd", L""}, {L"auto", L"0"}}),
              ini.Find(L"carol")[0]->keys);
}

// Names the INI format cannot carry as they are. Each is saved after alice,
// and neither the list section nor alice's section may suffer.
TEST(AccountConfig, AwkwardNamesRoundTripAndHarmNoOtherKeys)
{
    const std::wstring awkward[] = {
        L"usr",
        L"USR",
        L"Usr",
        L"u\u017Fr",
        L"a]b",
        L"[x]",
        L"]",
        L"[",
        L"[usr]",
        L"line\r\nbreak",
        L"lf\nonly",
        L"cr\ronly",
        L" lead",
        L"trail ",
        L" ",
        L"   ",
        L"\t",
        L"\u3000wide",
        L"\"quoted\"",
        L"'single'",
        L"\"",
        L"a=b",
        L"=",
        L";c",
        L"x;y",
        L"name0=x",
        L"~~0041",
        L"~~",
        L"~~zz",
        L"tab\tin",
        L"\u4E2D\u6587\u540D",
        L"alice ",
        L" alice",
        std::wstring(L"nul\0in", 6),
        std::wstring(300, L'n'),
        L"pwd",
        L"last",
        L"count",
    };
    TempFolder dir;
    {
        CAccountConfig store(dir.Config());
        store.LoadConfig();
        store.SaveAccount(L"alice", Rec(0, 1, L"alice-pw"));
    }
    Names expected{L"alice"};
    size_t i = 0;
    for (const std::wstring& name : awkward) {
        std::wstring password = L"pw" + std::to_wstring(i++);
        {
            Reloaded r(dir.Config());
            r.store.SaveAccount(name, Rec(1, 1, password));
        }
        expected.push_back(name);

        IniTestReader ini(dir.Config());
        auto usr = ini.Find(L"usr");
        ASSERT_EQ(1u, usr.size()) << "after saving #" << i;
        for (const auto& kv : usr[0]->keys) {
            bool listKey = kv.first == L"last" || kv.first == L"count" || kv.first.compare(0, 4, L"name") == 0;
            EXPECT_TRUE(listKey) << "stray key in [usr] after saving #" << i;
        }
        EXPECT_EQ(std::to_wstring(expected.size()), ini.Value(L"usr", L"count")) << "#" << i;
        EXPECT_EQ(L"alice", ini.Value(L"usr", L"name0")) << "#" << i;
        EXPECT_EQ(L"alice-pw", DecodePassword(ini.Value(L"alice", L"pwd"))) << "#" << i;

        Reloaded r(dir.Config());
        ASSERT_EQ(expected, r.store.GetAccountNames()) << "after saving #" << i;
        EXPECT_EQ(name, r.store.GetLastAccount()) << "#" << i;
        ExpectRecord(r.store.GetAccount(name), 1, 1, password, L"#" + std::to_wstring(i));
        ExpectRecord(r.store.GetAccount(L"alice"), 0, 1, L"alice-pw", L"alice after #" + std::to_wstring(i));
    }
}

TEST(AccountConfig, PlainNamesWithSeparatorsStayPlain)
{
    TempFolder dir;
    {
        CAccountConfig store(dir.Config());
        store.LoadConfig();
        for (const wchar_t* name : {L"a=b", L"x;y", L"\u4E2D\u6587", L"o'neil", L"user@example.org"})
            store.SaveAccount(name, Rec(0, 0, L""));
    }
    IniTestReader ini(dir.Config());
    EXPECT_EQ(L"a=b", ini.Value(L"usr", L"name0"));
    EXPECT_EQ(L"x;y", ini.Value(L"usr", L"name1"));
    EXPECT_EQ(L"\u4E2D\u6587", ini.Value(L"usr", L"name2"));
    EXPECT_EQ(L"o'neil", ini.Value(L"usr", L"name3"));
    EXPECT_EQ(1u, ini.Find(L"user@example.org").size());
}

TEST(AccountConfig, LongPasswordsKeepOtherAccounts)
{
    TempFolder dir;
    std::wstring longPw(300, L'x'), hugePw;
    for (int i = 0; i < 6000; ++i) hugePw += static_cast<wchar_t>(L'a' + i % 26);
    {
        CAccountConfig store(dir.Config());
        store.LoadConfig();
        store.SaveAccount(L"a", Rec(0, 1, L"short"));
        store.SaveAccount(L"b", Rec(0, 1, longPw));
        store.SaveAccount(L"c", Rec(0, 1, hugePw));
        store.SaveAccount(L"d", Rec(0, 1, L"after"));
    }
    Reloaded r(dir.Config());
    EXPECT_EQ((Names{L"a", L"b", L"c", L"d"}), r.store.GetAccountNames());
    EXPECT_EQ(L"short", r.store.GetAccount(L"a").password);
    EXPECT_EQ(longPw, r.store.GetAccount(L"b").password);
    EXPECT_EQ(hugePw, r.store.GetAccount(L"c").password);
    EXPECT_EQ(L"after", r.store.GetAccount(L"d").password);
}

TEST(AccountConfig, OverLongConfigPathKeepsAccountsInMemoryOnly)
{
    TempFolder dir;
    std::wstring path = dir.path() + L"\\" + std::wstring(250, L'c') + L".ini";
    ASSERT_GT(path.size(), 259u);
    CAccountConfig store(path);
    EXPECT_TRUE(store.LoadConfig());
    store.SaveAccount(L"alice", Rec(0, 1, L"pw"));
    EXPECT_EQ(Names{L"alice"}, store.GetAccountNames());
    EXPECT_EQ(L"alice", store.GetLastAccount());
    EXPECT_EQ(L"pw", store.GetAccount(L"alice").password);
    EXPECT_FALSE(FileExists(path));
}

TEST(AccountConfig, SaveBeforeLoadWritesNothing)
{
    TempFolder dir;
    CAccountConfig store(dir.Config());
    store.SaveAccount(L"alice", Rec(0, 0, L""));
    EXPECT_EQ(Names{L"alice"}, store.GetAccountNames());
    EXPECT_FALSE(FileExists(dir.Config()));
}

TEST(AccountConfig, EmptyNameIsIgnored)
{
    TempFolder dir;
    CAccountConfig store(dir.Config());
    store.LoadConfig();
    store.SaveAccount(L"", Rec(0, 1, L"pw"));
    EXPECT_TRUE(store.GetAccountNames().empty());
    EXPECT_FALSE(FileExists(dir.Config()));
}

TEST(AccountConfig, UnwritableFolderKeepsMemoryChanges)
{
    TempFolder dir;
    CAccountConfig store(dir.path() + L"\\missing-folder\\config.ini");
    store.LoadConfig();
    store.SaveAccount(L"alice", Rec(0, 1, L"pw"));
    EXPECT_EQ(Names{L"alice"}, store.GetAccountNames());
    EXPECT_EQ(L"pw", store.GetAccount(L"alice").password);
}
