// Fuzzing of the account store over config.ini, a file the user (or an older
// build, or a broken disk) may have left in any state. For every input the
// store must load without crashing or hanging, and one save must not lose
// what the load listed: after load -> save one account -> fresh load, every
// listed name is still listed, the saved one too, and no other account's
// password changed.
//
// Input layout: the save as "key=value" lines (texts as hex of their UTF-16
// units), a line "==", then the bytes of config.ini.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "FuzzRun.h"
#include "accounts/AccountConfig.h"
#include "accounts/Base64.h"
#include "accounts/PasswordCodec.h"
#include "tests/common/TestFiles.h"

namespace {

// Check cuts at the first match. SaveText writes only hex, digits and key names, so it can't
// contain this text; a config.ini that does contain it stays whole behind the first one. The
// array's sizeof is 5 with the terminating zero, hence the "- 1" where it is skipped.
const char kSeparator[] = "\n==\n";

// Returns a value from 0 to n - 1. For n == 0 it returns 0 without drawing, so a caller that
// indexes with the result must rule out an empty range itself.
size_t Pick(std::mt19937_64& random, size_t n)
{
    return n == 0 ? 0 : static_cast<size_t>(random() % n);
}

// True about once in n draws, and always for n of 0 or 1.
bool OneIn(std::mt19937_64& random, size_t n)
{
    return Pick(random, n) == 0;
}

// --- text pieces -------------------------------------------------------------

std::wstring OddName(std::mt19937_64& random)
{
    static const wchar_t* const kWhole[] = {L"usr",   L"USR", L"Usr",  L"~~0041", L"~~",    L"last", L"count",
                                            L"name0", L"pwd", L"auto", L"alice",  L"ALICE", L"bob",  L"王小明"};
    // Units are picked one by one, so the two surrogate halves can turn up alone or in the wrong
    // order. Brackets, '=' and line breaks inside a name also break up the lines of the file it is
    // written to.
    static const wchar_t kOdd[] = L"[]=;#\"' \t\r\n\x01\x7f~\\/%&<>\x00e9\x4e2d\x6587\xd83d\xde00\xfffd";
    if (OneIn(random, 3)) return kWhole[Pick(random, sizeof kWhole / sizeof kWhole[0])];
    // Mostly 1 to 12 units, one time in forty 200 to 399. The length is never 0, so no generated
    // name is empty.
    size_t length = OneIn(random, 40) ? 200 + Pick(random, 200) : 1 + Pick(random, 12);
    std::wstring name;
    for (size_t i = 0; i < length; ++i) {
        // The "- 1" leaves out the literal's terminating zero, so no name gets a zero unit from
        // here.
        if (OneIn(random, 4))
            name += kOdd[Pick(random, sizeof kOdd / sizeof kOdd[0] - 1)];
        else
            name += static_cast<wchar_t>(L'a' + Pick(random, 26));
    }
    return name;
}

// Empty one time in six, else 1 to 24 units or, rarely, 200 to 258. Most units are printable
// ASCII, 0x20 to 0x7E; about one in fifteen lies outside ASCII, which brings in passwords that not
// every ANSI code page can hold.
std::wstring Password(std::mt19937_64& random)
{
    if (OneIn(random, 6)) return std::wstring();
    size_t length = OneIn(random, 20) ? 200 + Pick(random, 59) : 1 + Pick(random, 24);
    std::wstring password;
    for (size_t i = 0; i < length; ++i) {
        if (OneIn(random, 15))
            password += L"\x00e9\x4e2d\x20ac"[Pick(random, 3)];
        else
            password += static_cast<wchar_t>(0x20 + Pick(random, 95));
    }
    return password;
}

// Copies each char to one wide unit, which is right only for ASCII: a negative char would be
// sign-extended.
std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Draws from the Base64 letters plus '=' and line breaks in any place, so padding may stand in the
// middle, and a CR or LF ends the pwd line early and leaves the rest as a line of its own.
std::wstring RandomBase64(std::mt19937_64& random, size_t length)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/==\r\n";
    std::wstring text;
    for (size_t i = 0; i < length; ++i) text += static_cast<wchar_t>(kChars[Pick(random, sizeof kChars - 1)]);
    return text;
}

std::wstring PwdValue(std::mt19937_64& random)
{
    switch (Pick(random, 7)) {
    case 0: return std::wstring();
    case 1: return EncodePassword(Password(random));  // a real protected value
    case 2: {                                         // the plain Base64 form older files hold
        std::string plain;
        // The Base64 form is built from single bytes, so units beyond ASCII become '?' before
        // encoding.
        for (wchar_t c : Password(random)) plain += static_cast<char>(c < 0x80 ? c : '?');
        return Widen(Base64Encode(std::vector<unsigned char>(plain.begin(), plain.end())));
    }
    case 3: return RandomBase64(random, Pick(random, 80));
    case 4: return OddName(random);
    case 5: return RandomBase64(random, OneIn(random, 10) ? 200000 : 3000);  // huge
    default: return L"AA==";                                                 // decodes to one zero byte: no password
    }
}

// Gives an odd text one time in three; otherwise a quarter of the values are 0 to 4 above the true
// number and the rest are exact. Odd values sit around integer limits: 4294967298 is 2^32 + 2, so
// cut to 32 bits it would read as 2. ModelFile uses it for "auto" too, with 0 to 2 as the number.
std::wstring CountValue(std::mt19937_64& random, size_t names)
{
    static const wchar_t* const kOdd[] = {L"-1",         L"-2147483648", L"2147483647", L"2147483648",
                                          L"4294967295", L"4294967296",  L"4294967298", L"99999999999999999999",
                                          L"0",          L"abc",         L" 3",         L"+2",
                                          L"0x10",       L"1e3",         L"",           L"3abc",
                                          L"1025",       L"100000"};
    if (OneIn(random, 3)) return kOdd[Pick(random, sizeof kOdd / sizeof kOdd[0])];
    if (OneIn(random, 4)) return std::to_wstring(names + Pick(random, 5));
    return std::to_wstring(names);
}

// A config.ini as the store writes it, or near it, with odd names, counts
// and values in it.
std::wstring ModelFile(std::mt19937_64& random)
{
    // One file in eighty lists 1500 to 2999 names, the others 0 to 7. Large lists use plain names
    // such as user17, unless a name is a repeat.
    size_t names = OneIn(random, 80) ? 1500 + Pick(random, 1500) : Pick(random, 8);
    std::vector<std::wstring> listed;
    for (size_t i = 0; i < names; ++i) {
        // Repeats an earlier name, so the same account can be listed under two indexes and get two
        // sections.
        if (!listed.empty() && OneIn(random, 10))
            listed.push_back(listed[Pick(random, listed.size())]);
        else
            listed.push_back(names > 100 ? L"user" + std::to_wstring(i) : OddName(random));
    }
    std::wstring usr = L"[usr]\r\n";
    std::vector<std::wstring> lines;
    if (!OneIn(random, 5))
        lines.push_back(L"last=" +
                        (listed.empty() || OneIn(random, 3) ? OddName(random) : listed[Pick(random, listed.size())]));
    if (!OneIn(random, 10)) lines.push_back(L"count=" + CountValue(random, names));
    for (size_t i = 0; i < listed.size(); ++i) {
        if (OneIn(random, 12)) continue;  // a gap
        std::wstring key = OneIn(random, 15) ? L"NAME" : L"name";
        // A random index may collide with another line's or lie past the end: with 3 names it
        // ranges from 0 to 5, while the regular ones are 0 to 2.
        size_t index = OneIn(random, 20) ? Pick(random, names + 3) : i;
        lines.push_back(key + std::to_wstring(index) + L"=" + listed[i]);
    }
    // Puts last, count and the name lines in any order within [usr].
    if (OneIn(random, 6)) std::shuffle(lines.begin(), lines.end(), random);
    for (const std::wstring& line : lines) usr += line + L"\r\n";

    std::wstring sections;
    for (const std::wstring& name : listed) {
        // A name without a section stays listed in [usr], so the file has accounts with no
        // settings of their own.
        if (OneIn(random, 10)) continue;
        sections += L"[" + name + L"]\r\n";
        if (!OneIn(random, 8)) sections += L"pwd=" + PwdValue(random) + L"\r\n";
        if (!OneIn(random, 8)) sections += L"auto=" + CountValue(random, Pick(random, 3)) + L"\r\n";
    }
    // One more section, whose name is drawn apart from the list and so usually belongs to no
    // listed account.
    if (OneIn(random, 4)) sections += L"[" + OddName(random) + L"]\r\npwd=" + PwdValue(random) + L"\r\n";
    return OneIn(random, 5) ? sections + usr : usr + sections;
}

// Writes the mark FF FE, then each unit low byte first: 0x4E2D becomes 2D 4E.
std::string Utf16File(const std::wstring& text)
{
    std::string bytes("\xFF\xFE", 2);
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// Converts in two calls, the first only to learn the size. Empty text returns early because
// WideCharToMultiByte fails on a length of 0. Characters the code page lacks are replaced, so
// names that differ in the text may become equal in the file.
std::string AnsiFile(const std::wstring& text)
{
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

// Makes 1 to 8 edits, each on the result of the one before. A single byte inserted into or erased
// from a UTF-16 file shifts the byte pairs behind it, so the rest reads as other characters.
void Mutate(std::mt19937_64& random, std::string& bytes)
{
    size_t edits = 1 + Pick(random, 8);
    for (size_t e = 0; e < edits; ++e) {
        // The position may equal the size, which lets inserts append; the overwrite below has to
        // check for it.
        size_t at = Pick(random, bytes.size() + 1);
        switch (Pick(random, 6)) {
        case 0:
            if (at < bytes.size()) bytes[at] = static_cast<char>(random() & 0xFF);
            break;
        case 1: bytes.insert(at, 1, static_cast<char>(random() & 0xFF)); break;
        case 2: bytes.erase(at, Pick(random, 16)); break;
        case 3: {  // a piece of the file again somewhere else
            size_t from = Pick(random, bytes.size() + 1);
            std::string piece = bytes.substr(from, Pick(random, 64));
            bytes.insert(at, piece);
            break;
        }
        case 4:
            // The length 9 is given because the literal starts with a zero byte, which would
            // otherwise end it at once.
            bytes.insert(at, std::string("\0\r\n[]=\n\xFF\xFE", 9).substr(Pick(random, 9), 1 + Pick(random, 3)));
            break;
        default: bytes.resize(at); break;  // cut short
        }
    }
}

// One input in eight is raw bytes, up to 2999 of them. The others come from ModelFile, about a
// third as ANSI and the rest as UTF-16, and a third of these are then damaged by Mutate.
std::string FileBytes(std::mt19937_64& random)
{
    if (OneIn(random, 8)) {  // arbitrary bytes, sometimes behind a byte-order mark
        std::string bytes = OneIn(random, 2) ? std::string("\xFF\xFE", 2) : std::string();
        size_t length = Pick(random, 3000);
        for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(random() & 0xFF);
        return bytes;
    }
    const std::wstring text = ModelFile(random);
    std::string bytes = OneIn(random, 3) ? AnsiFile(text) : Utf16File(text);
    if (OneIn(random, 3)) Mutate(random, bytes);
    return bytes;
}

// --- the save ------------------------------------------------------------------

struct Save {
    std::wstring name;
    AccountRecord record;
    bool pickListed = false;  // save a name the load listed (chosen after loading)
    // Reduced modulo the number of names the load listed, which isn't known when the input is
    // made.
    size_t pick = 0;
};

// Four digits per unit, so "al" becomes 0061006C. A name with '=' or a line break therefore can't
// disturb the key=value lines.
std::string HexUnits(const std::wstring& text)
{
    std::string out;
    char unit[8];
    for (wchar_t c : text) {
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

// Reverses HexUnits. A tail of fewer than four digits is dropped.
std::wstring FromHexUnits(const std::string& hex)
{
    std::wstring text;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
        text += static_cast<wchar_t>(std::strtoul(hex.substr(i, 4).c_str(), nullptr, 16));
    return text;
}

// Ends without a line break because kSeparator begins with one. Keys here must match those in
// ParseSave, or a replayed input would save something else.
std::string SaveText(const Save& save)
{
    return "name=" + HexUnits(save.name) + "\nauto=" + std::to_string(save.record.autoLogin) +
           "\nsave=" + std::to_string(save.record.savePassword) + "\npassword=" + HexUnits(save.record.password.str()) +
           "\nlisted=" + (save.pickListed ? "1" : "0") + "\npick=" + std::to_string(save.pick);
}

// Takes keys in any order; a missing key leaves the field's default, an unknown one is ignored,
// and the last of several equal keys wins.
Save ParseSave(const std::string& text)
{
    Save save;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        const std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
        if (key == "name") save.name = FromHexUnits(value);
        if (key == "auto") save.record.autoLogin = std::atoi(value.c_str());
        if (key == "save") save.record.savePassword = std::atoi(value.c_str());
        if (key == "password") save.record.password = FromHexUnits(value);
        if (key == "listed") save.pickListed = value == "1";
        if (key == "pick") save.pick = std::strtoul(value.c_str(), nullptr, 10);
        start = end + 1;
    }
    return save;
}

std::string MakeInput(std::mt19937_64& random)
{
    Save save;
    save.name = OddName(random);
    save.pickListed = !OneIn(random, 3);
    save.pick = Pick(random, 1000);
    // One time in five the flag is -1 to 3 instead of 0 or 1; Check expects a kept password only
    // for exactly 1.
    save.record.savePassword =
        OneIn(random, 5) ? static_cast<int>(random() % 5) - 1 : static_cast<int>(Pick(random, 2));
    // One time in five this is an arbitrary int, for which Check expects 0 after the reload unless
    // it happens to be 1.
    save.record.autoLogin = OneIn(random, 5) ? static_cast<int>(random()) : static_cast<int>(Pick(random, 2));
    save.record.password = Password(random);
    return SaveText(save) + kSeparator + FileBytes(random);
}

// --- the check -------------------------------------------------------------------

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text.substr(0, 60)) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char unit[8];
            std::snprintf(unit, sizeof unit, "\\u%04X", static_cast<unsigned>(c));
            out += unit;
        }
    }
    if (text.size() > 60) out += "...(" + std::to_string(text.size()) + " units)";
    return out;
}

// Section names match without regard to letter case: such names share a section.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Compares exactly, so a listed "ALICE" does not stand in for a lost "alice".
bool Listed(const std::list<std::wstring>& names, const std::wstring& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One folder for the whole process, made on first use; inputs are kept apart by their file names.
TempFolder& Folder()
{
    static TempFolder folder;
    return folder;
}

// Loads the input's config.ini, notes names and records, saves one account, then compares what a
// second store reads from the same file. Differences found after the reload are gathered into one
// text; an empty text means the input passed. Input without a separator passes untested.
std::string Check(const std::string& input)
{
    const size_t split = input.find(kSeparator);
    if (split == std::string::npos) return std::string();
    Save save = ParseSave(input.substr(0, split));
    const std::string bytes = input.substr(split + sizeof kSeparator - 1);

    // A file of its own per input: the profile functions cache files by name.
    static unsigned serial = 0;
    const std::wstring path = Folder().File(L"config" + std::to_wstring(++serial) + L".ini");
    WriteFileBytes(path, bytes);

    std::list<std::wstring> before;
    std::map<std::wstring, AccountRecord> records;
    {
        CAccountConfig store(path);
        store.LoadConfig();
        before = store.GetAccountNames();
        // Taken before the save, as the reference for the passwords compared after the reload.
        for (const std::wstring& name : before) records[name] = store.GetAccount(name);
        if (save.pickListed && !before.empty()) {
            auto it = before.begin();
            // With 3 names listed, a pick of 7 selects index 1. The empty list is excluded above,
            // as the modulo would divide by zero.
            std::advance(it, save.pick % before.size());
            save.name = *it;
        }
        // The store gets a copy because save.record is still needed below to work out the expected
        // values.
        store.SaveAccount(save.name, save.record.Copy());
        if (!Listed(store.GetAccountNames(), save.name)) return "saved name not listed in memory: " + Narrow(save.name);
    }

    CAccountConfig reloaded(path);
    reloaded.LoadConfig();
    const std::list<std::wstring> after = reloaded.GetAccountNames();
    std::string failure;
    for (const std::wstring& name : before) {
        if (!Listed(after, name)) failure += "listed name lost: " + Narrow(name) + "\n";
    }
    if (!Listed(after, save.name)) failure += "saved name not listed after reload: " + Narrow(save.name) + "\n";
    if (reloaded.GetLastAccount() != save.name) {
        failure += "last is " + Narrow(reloaded.GetLastAccount()) + ", saved " + Narrow(save.name) + "\n";
    }
    for (const auto& entry : records) {
        if (SameIgnoringCase(entry.first, save.name)) continue;  // shares the saved account's section
        const AccountRecord now = reloaded.GetAccount(entry.first);
        if (now.password != entry.second.password) failure += "password of " + Narrow(entry.first) + " changed\n";
    }
    // The saved account's own settings, as the next start reads them.
    const AccountRecord saved = reloaded.GetAccount(save.name);
    // The password is expected back only if the flag is exactly 1 and ThreadAnsiCarries accepts
    // the text; in every other case the reloaded one must be empty.
    const bool keeps = save.record.savePassword == 1 && ThreadAnsiCarries(save.record.password.str());
    const std::wstring expected = keeps ? save.record.password.str() : std::wstring();
    if (saved.password != expected) {
        failure += "saved password " + std::string(saved.password.empty() ? "lost" : "differs") + " for " +
                   Narrow(save.name) + "\n";
    }
    // Any autoLogin other than 1 must read back as 0, so a saved 7 is expected as 0.
    if (saved.autoLogin != (save.record.autoLogin == 1 ? 1 : 0))
        failure += "auto not saved for " + Narrow(save.name) + "\n";

    // Must come before the delete below. The copy replaces one left by an earlier failure.
    if (!failure.empty()) {
        // The file as the save left it, for a look beside the failing input.
        CopyFileW(path.c_str(), L"fuzz-failure-config-after-save.ini", FALSE);
        failure += "(the file after the save: fuzz-failure-config-after-save.ini)\n";
    }
    DeleteFileW(path.c_str());
    return failure;
}

}  // namespace

TEST(ConfigFuzz, LoadSaveReloadNeverLosesAnAccount)
{
    fuzz::Target target{"config", &MakeInput, &Check};
    const fuzz::RunSettings settings = fuzz::SettingsFromEnvironment();
    bool replayed = false;
    const fuzz::RunResult result = fuzz::Run(target, settings, &replayed);
    // A replay file made for another target runs no input, so this skip has to come before the
    // iteration count is tested.
    if (!settings.replayPath.empty() && !replayed) GTEST_SKIP() << "the replayed input is not a config input";
    EXPECT_EQ("", result.failure) << "input written to " << result.failureFile;
    // Without this, a run whose budget ended before the first input would pass having tested
    // nothing.
    EXPECT_GT(result.iterations, 0u);
}
