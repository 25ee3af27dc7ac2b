// The generic XML reader: documents as bytes and as decoded text, lookups
// below an element, and the guards it keeps for either.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "xml/XmlDocument.h"

namespace {

// Ends each text with ";", so one string comparison checks count, order and content together. No
// elements give an empty string.
std::wstring Names(const std::vector<const XmlElement*>& elements)
{
    std::wstring names;
    for (const XmlElement* e : elements) names += e->text + L";";
    return names;
}

// The root counts as the first level: Nested(2) is "<e><e></e></e>".
std::wstring Nested(unsigned depth)
{
    std::wstring text;
    for (unsigned i = 0; i < depth; ++i) text += L"<e>";
    for (unsigned i = 0; i < depth; ++i) text += L"</e>";
    return text;
}

}  // namespace

// A text the service hands back is already UTF-16, whatever its declaration
// says it was as bytes.
TEST(XmlText, ReadsWhateverTheDeclarationNames)
{
    // Each text carries the same two non-ASCII characters, so a reader that took the units for
    // bytes in the declared encoding would show up in the text of b.
    const struct {
        const char* what;
        std::wstring text;
    } cases[] = {
        {"no declaration", L"<a><b>\u00e9\u4e2d</b></a>"},
        {"version only", L"<?xml version=\"1.0\"?><a><b>\u00e9\u4e2d</b></a>"},
        {"utf-8", L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a><b>\u00e9\u4e2d</b></a>"},
        {"UTF-16", L"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?><a><b>\u00e9\u4e2d</b></a>"},
        {"byte-order mark first", L"\ufeff<?xml version=\"1.0\" encoding=\"utf-8\"?><a><b>\u00e9\u4e2d</b></a>"},
        {"spaced declaration", L"<?xml\tversion = '1.0' ?>\n<a><b>\u00e9\u4e2d</b></a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const XmlReadResult result = ReadXmlText(c.text);
        // ASSERT rather than EXPECT, because the checks below need a parsed root and Child's
        // result is dereferenced.
        ASSERT_EQ(result.status, XmlReadStatus::Ok);
        EXPECT_EQ(result.root.name, L"a");
        ASSERT_NE(result.root.Child(L"b"), nullptr);
        EXPECT_EQ(result.root.Child(L"b")->text, L"\u00e9\u4e2d");
    }
}

TEST(XmlText, RefusesWhatTheBytesReaderRefuses)
{
    // The two Nested rows pin the depth limit from both sides. The large row holds kMaxXmlBytes /
    // 2 letters, which at two bytes per UTF-16 unit fill the cap, and the tags push it over; the
    // size is thus measured in bytes, not in characters.
    const struct {
        const char* what;
        std::wstring text;
        XmlReadStatus status;
    } cases[] = {
        {"DTD", L"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", XmlReadStatus::Malformed},
        {"not closed", L"<a><b></a>", XmlReadStatus::Malformed},
        {"second root", L"<a/><b/>", XmlReadStatus::Malformed},
        {"declaration not closed", L"<?xml version=\"1.0\"<a/>", XmlReadStatus::Malformed},
        {"empty", L"", XmlReadStatus::Malformed},
        {"deepest taken", Nested(kMaxXmlDepth), XmlReadStatus::Ok},
        {"too deep", Nested(kMaxXmlDepth + 1), XmlReadStatus::Malformed},
        {"too large", L"<a>" + std::wstring(kMaxXmlBytes / 2, L'x') + L"</a>", XmlReadStatus::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadXmlText(c.text).status, c.status);
    }
}

TEST(XmlText, DecodesWhatATagScannerWouldMiss)
{
    // The n tags in the comment and in the processing instruction are not elements, so one match
    // is left. Its text joins four pieces: x, the character reference for A, the entity for & and
    // the CDATA content <y>, which stays text.
    const XmlReadResult result = ReadXmlText(
        L"<a><!-- <n>commented</n> --><n>x&#x41;&amp;<![CDATA[<y>]]></n><?pi <n>in a PI</n>?></a>");
    ASSERT_EQ(result.status, XmlReadStatus::Ok);
    EXPECT_EQ(Names(result.root.FindAll(L"n")), L"xA&<y>;");
}

// Find and FindAll: any depth below, in document order, prefixes dropped,
// the element itself not counted.
TEST(XmlElementLookup, FindsBelowInDocumentOrder)
{
    const XmlReadResult result = ReadXmlText(
        L"<n xmlns:p=\"urn:p\"><a><n>1</n><b><p:n>2</p:n></b></a><n>3<n>4</n></n><c/></n>");
    ASSERT_EQ(result.status, XmlReadStatus::Ok);
    const XmlElement& root = result.root;
    // The third match has the text "3" alone: the 4 belongs to its child, which follows as a match
    // of its own.
    EXPECT_EQ(Names(root.FindAll(L"n")), L"1;2;3;4;");
    ASSERT_NE(root.Find(L"n"), nullptr);
    EXPECT_EQ(root.Find(L"n")->text, L"1");
    ASSERT_NE(root.Find(L"b"), nullptr);
    // The search starts at b, so it gives 2 although the first n of the document is 1.
    EXPECT_EQ(root.Find(L"b")->Find(L"n")->text, L"2");
    // c is empty, and the search must not go on to its siblings or parent.
    EXPECT_EQ(root.Find(L"c")->Find(L"n"), nullptr);
    EXPECT_EQ(root.Find(L"missing"), nullptr);
    EXPECT_TRUE(root.FindAll(L"missing").empty());
}

// The attempt reads installed profiles on its worker thread, which never
// initialises COM: XmlLite's reader over a memory stream needs none.
TEST(XmlText, ReadsOnAThreadWithoutCom)
{
    // Starts as a failure, so the test cannot pass unless the worker has stored its result.
    XmlReadStatus status = XmlReadStatus::Malformed;
    std::wstring text;
    std::thread worker([&] {
        const XmlReadResult result = ReadXmlText(L"<?xml version=\"1.0\"?><a><b>ok</b></a>");
        status = result.status;
        // Copies the text out, since b points into a result that ends with the lambda.
        if (const XmlElement* b = result.root.Find(L"b")) text = b->text;
    });
    // The join comes before the reads below, which is why the shared variables need no lock.
    worker.join();
    EXPECT_EQ(status, XmlReadStatus::Ok);
    EXPECT_EQ(text, L"ok");
}

TEST(XmlDocumentBytes, RefusesMoreThanItsCapUnread)
{
    // The letters alone reach the cap and the seven bytes of tags exceed it. The document is
    // otherwise well formed, so size is the only ground for refusal.
    const std::string big = "<a>" + std::string(kMaxXmlBytes, 'x') + "</a>";
    EXPECT_EQ(ReadXmlDocument(big).status, XmlReadStatus::TooLarge);
    // The same shape in small is accepted.
    EXPECT_EQ(ReadXmlDocument("<a>x</a>").status, XmlReadStatus::Ok);
}
