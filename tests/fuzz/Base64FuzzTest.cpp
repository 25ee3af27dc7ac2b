// Fuzzing of the Base64 decoder that reads the "pwd" values of config.ini,
// a file anyone may edit: it must never read past its input, must always
// give the same bytes for the same text, must keep its output within the
// bound of the input's groups, and must give back what the encoder took.

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "FuzzRun.h"
#include "GuardedBytes.h"
#include "accounts/Base64.h"

namespace {

using Bytes = std::vector<unsigned char>;

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum Mode : char {
    kDecodeText = 'd',
    kRoundTrip = 'r'
};

size_t Pick(std::mt19937_64& random, size_t n)
{
    return n == 0 ? 0 : static_cast<size_t>(random() % n);
}

// Text that leans towards what a decoder finds hard: padding in every place,
// line breaks, bytes outside ASCII, and lengths around group boundaries.
std::string MakeText(std::mt19937_64& random)
{
    static const char kAwkward[] = "=\r\n\0 -_.~\x80\xff";
    size_t length = Pick(random, 8) == 0 ? Pick(random, 5000) : Pick(random, 40);
    std::string text;
    const int flavour = static_cast<int>(Pick(random, 4));
    for (size_t i = 0; i < length; ++i) {
        size_t roll = Pick(random, 10);
        if (flavour == 0 || roll == 0) {
            text += static_cast<char>(random() & 0xFF);
        } else if (roll <= 2) {
            text += kAwkward[Pick(random, sizeof kAwkward - 1)];
        } else {
            text += kAlphabet[Pick(random, 64)];
        }
    }
    return text;
}

std::string MakeInput(std::mt19937_64& random)
{
    std::string input(1, Pick(random, 2) == 0 ? kDecodeText : kRoundTrip);
    if (input[0] == kDecodeText) return input + MakeText(random);
    size_t length = Pick(random, 8) == 0 ? Pick(random, 4000) : Pick(random, 64);
    for (size_t i = 0; i < length; ++i) input += static_cast<char>(random() & 0xFF);
    return input;
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < 64; ++i) {
        out += kDigits[(bytes[i] >> 4) & 15];
        out += kDigits[bytes[i] & 15];
    }
    if (bytes.size() > 64) out += "...";
    return out;
}

// Decodes the text from the end of a page followed by a no-access page. A
// read past the text ends the process with an access violation (recorded
// by the fuzz loop's crash filter).
bool DecodeGuarded(const std::string& text, Bytes& out)
{
    fuzz::GuardedBytes guarded(text);
    if (!guarded.ok()) return false;
    out = Base64Decode(guarded.data(), guarded.size());
    return true;
}

std::string CheckDecode(const std::string& text)
{
    Bytes first, second;
    if (!DecodeGuarded(text, first) || !DecodeGuarded(text, second)) return "no guarded memory";
    if (first != second) return "two decodings of the same text differ: " + Hex(text);
    if (Base64Decode(text) != first) return "the string form decodes differently: " + Hex(text);
    const size_t bound = (text.size() + 3) / 4 * 3;
    if (first.size() > bound) {
        return "decoded " + std::to_string(first.size()) + " bytes from " + std::to_string(text.size()) +
               " characters (at most " + std::to_string(bound) + ")";
    }
    // Whole groups of alphabet characters are canonical: they encode back to themselves.
    if (text.size() % 4 == 0 && text.find_first_not_of(kAlphabet) == std::string::npos) {
        if (Base64Encode(first) != text) return "alphabet-only text does not encode back: " + Hex(text);
    }
    if (_heapchk() != _HEAPOK) return "heap damaged after decoding " + Hex(text);
    return std::string();
}

std::string CheckRoundTrip(const std::string& raw)
{
    const Bytes bytes(raw.begin(), raw.end());
    const std::string text = Base64Encode(bytes);
    if (text.size() != (bytes.size() + 2) / 3 * 4) return "encoding has the wrong length for " + Hex(raw);
    Bytes back;
    if (!DecodeGuarded(text, back)) return "no guarded memory";
    if (back != bytes) return "decode(encode(x)) != x for x = " + Hex(raw);
    // The same text with line breaks between its groups, as a hand-edited
    // file may hold it.
    std::string broken;
    for (size_t i = 0; i < text.size(); i += 4) broken += (i / 4 % 2 ? "\r\n" : "\n") + text.substr(i, 4);
    if (!DecodeGuarded(broken + "\r\n", back)) return "no guarded memory";
    if (back != bytes) return "line breaks between groups change the bytes of " + Hex(raw);
    if (_heapchk() != _HEAPOK) return "heap damaged after decoding " + Hex(text);
    return std::string();
}

std::string Check(const std::string& input)
{
    if (input.empty()) return std::string();
    const std::string rest = input.substr(1);
    return input[0] == kDecodeText ? CheckDecode(rest) : CheckRoundTrip(rest);
}

}  // namespace

TEST(Base64Fuzz, DecoderStaysInsideItsInputAndRoundTrips)
{
    fuzz::Target target{"base64", &MakeInput, &Check};
    const fuzz::RunSettings settings = fuzz::SettingsFromEnvironment();
    bool replayed = false;
    const fuzz::RunResult result = fuzz::Run(target, settings, &replayed);
    if (!settings.replayPath.empty() && !replayed) GTEST_SKIP() << "the replayed input is not a Base64 input";
    EXPECT_EQ("", result.failure) << "input written to " << result.failureFile;
    EXPECT_GT(result.iterations, 0u);
}

// The guard itself: a read one byte past the text faults. Without this the
// fuzz run above could pass with an allocation that has no guard page.
TEST(Base64Fuzz, GuardPageFaultsOnReadPastTheText)
{
    fuzz::GuardedBytes guarded("QUJD");
    ASSERT_TRUE(guarded.ok());
    MEMORY_BASIC_INFORMATION info = {};
    ASSERT_NE(0u, VirtualQuery(guarded.data() + guarded.size(), &info, sizeof info));
    EXPECT_EQ(static_cast<DWORD>(PAGE_NOACCESS), info.Protect);
    ASSERT_NE(0u, VirtualQuery(guarded.data(), &info, sizeof info));
    EXPECT_EQ(static_cast<DWORD>(PAGE_READWRITE), info.Protect);
}
