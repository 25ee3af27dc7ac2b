#include "accounts/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 26;
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0') + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

}  // namespace

std::string Base64Encode(const std::vector<unsigned char>& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += kAlphabet[(v >> 6) & 63];
        text += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = bytes[i] << 16;
        if (rest == 2) v |= bytes[i + 1] << 8;
        text += kAlphabet[(v >> 18) & 63];
        text += kAlphabet[(v >> 12) & 63];
        text += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::vector<unsigned char> Base64Decode(const std::string& text)
{
    return Base64Decode(text.data(), text.size());
}

std::vector<unsigned char> Base64Decode(const char* text, size_t length)
{
    std::vector<unsigned char> bytes;
    if (text == nullptr) return bytes;
    bytes.reserve(length / 4 * 3 + 2);
    size_t pos = 0;
    const size_t end = length;
    while (pos < end) {
        if (text[pos] == '\r' || text[pos] == '\n') {
            ++pos;
            continue;
        }
        size_t have = end - pos < 4 ? end - pos : 4;
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 6) | (k < have ? SextetOf(text[pos + k]) : 0);
        // A short final group has no third or fourth place: treat those as "=".
        bool keepSecond = have >= 3 && text[pos + 2] != '=';
        bool keepThird = have >= 4 && text[pos + 3] != '=';
        if (have >= 2) bytes.push_back(static_cast<unsigned char>(v >> 16));
        if (keepSecond) bytes.push_back(static_cast<unsigned char>(v >> 8));
        if (keepThird) bytes.push_back(static_cast<unsigned char>(v));
        pos += have;
    }
    return bytes;
}
