#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "accounts/Base64.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reference encoder: walks the input as a bit stream, six bits at a time.
std::string ReferenceEncode(const Bytes& in)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned long buffer = 0;
    int bits = 0;
    for (unsigned char b : in) {
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet[(buffer >> bits) & 0x3F];
        }
    }
    if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 0x3F];
    while (out.size() % 4 != 0) out += '=';
    return out;
}

Bytes B(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

}  // namespace

TEST(Base64, EncodesLikeReferenceAndDecodesBackForEveryLength)
{
    std::mt19937 rng(20240611);
    for (size_t len = 0; len <= 64; ++len) {
        for (int round = 0; round < 8; ++round) {
            Bytes data(len);
            for (auto& b : data) b = static_cast<unsigned char>(rng());
            std::string text = Base64Encode(data);
            ASSERT_EQ(ReferenceEncode(data), text) << "length " << len;
            ASSERT_EQ((len + 2) / 3 * 4, text.size());
            ASSERT_EQ(data, Base64Decode(text)) << "length " << len;
        }
    }
}

TEST(Base64, UsesStandardAlphabetNotUrlSafe)
{
    EXPECT_EQ("+/8=", Base64Encode(Bytes{0xFB, 0xFF}));
    EXPECT_EQ("////", Base64Encode(Bytes{0xFF, 0xFF, 0xFF}));
}

struct DecodeCase {
    const char* name;
    std::string text;
    Bytes expected;
};

TEST(Base64, LenientDecoderRules)
{
    const DecodeCase cases[] = {
        {"empty", "", {}},
        {"whole group", "TWFu", B("Man")},
        {"one pad", "TWE=", B("Ma")},
        {"two pads", "TQ==", B("M")},
        {"CRLF at group starts", "\r\nTWFu\r\nTWFu\r\n", B("ManMan")},
        {"only line breaks", "\r\n\n\r", {}},
        {"LF inside a group counts as 0", "TW\nF", {0x4D, 0x60, 0x05}},
        {"outside alphabet counts as 0", "TW*u", {0x4D, 0x60, 0x2E}},
        {"= in first place counts as 0", "=QWE", {0x01, 0x05, 0x84}},
        {"= in second place counts as 0", "Q=WE", {0x40, 0x05, 0x84}},
        {"= in third place only drops second byte", "AB=C", {0x00, 0x02}},
        {"= in fourth place only drops third byte", "ABC=", {0x00, 0x10}},
        {"URL-safe characters are not in the alphabet", "-_-_", {0x00, 0x00, 0x00}},
        {"zero group", "AAAA", {0x00, 0x00, 0x00}},
        {"short final group of three", "TWFuTWE", B("ManMa")},
        {"short final group of two", "TWFuTQ", B("ManM")},
        {"short final group of one gives nothing", "TWFuT", B("Man")},
        {"lone character", "T", {}},
        {"line break then short group", "TWFu\nTQ", B("ManM")},
        {"padding mid-stream does not stop decoding", "TQ==TWFu", {0x4D, 'M', 'a', 'n'}},
    };
    for (const DecodeCase& c : cases) EXPECT_EQ(c.expected, Base64Decode(c.text)) << c.name;
}

TEST(Base64, DecoderStaysWithinItsInput)
{
    // Every prefix of a longer text decodes on its own: nothing beyond the
    // given length takes part.
    const std::string full = "TWFuTWFu";
    const Bytes expected[] = {{}, {}, B("M"), B("Ma"), B("Man"), B("Man"), B("ManM"), B("ManMa"), B("ManMan")};
    for (size_t len = 0; len <= full.size(); ++len) {
        std::string prefix(full.data(), len);
        EXPECT_EQ(expected[len], Base64Decode(prefix)) << "length " << len;
    }
}
