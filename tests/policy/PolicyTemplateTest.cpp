// The administrative templates offer exactly the policy values the tool
// reads: every policy's key, value name and the registry type its element
// makes the Group Policy editor write are in the code's table, and every
// value of the table is offered. Each language file has every string and
// presentation the ADMX names.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "institution/ServerValidation.h"
#include "xml/XmlDocument.h"

namespace {

std::string ReadSource(const std::string& path)
{
    std::ifstream file(ORVANE_SOURCE_DIR "/policy/" + path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

XmlElement Parse(const std::string& bytes)
{
    XmlReadResult result = ReadXmlDocument(bytes);
    EXPECT_EQ(result.status, XmlReadStatus::Ok) << "line " << result.line << " column " << result.column;
    return result.root;
}

// The type of a <value>-like element's content: <decimal>, <longDecimal>
// or <string>; REG_DWORD when it says nothing, as for a boolean's defaults.
DWORD ValueType(const XmlElement* value)
{
    if (!value || value->children.empty() || value->children[0].name == L"decimal") return REG_DWORD;
    if (value->children[0].name == L"longDecimal") return REG_QWORD;
    return value->children[0].name == L"string" ? REG_SZ : REG_NONE;
}

// The registry type the Group Policy editor writes for an element; false for
// an element that writes no single value of its own (a list writes a key of
// values) or one this check does not know.
bool WrittenType(const XmlElement& element, DWORD& type)
{
    const bool asText = element.Attribute(L"storeAsText") == L"true";
    if (element.name == L"boolean") {
        type = ValueType(element.Child(L"trueValue"));
    } else if (element.name == L"enum") {
        const XmlElement* item = element.Child(L"item");
        type = ValueType(item ? item->Child(L"value") : nullptr);
    } else if (element.name == L"text") {
        type = element.Attribute(L"expandable") == L"true" ? REG_EXPAND_SZ : REG_SZ;
    } else if (element.name == L"multiText") {
        type = REG_MULTI_SZ;
    } else if (element.name == L"decimal") {
        type = asText ? REG_SZ : REG_DWORD;
    } else if (element.name == L"longDecimal") {
        type = asText ? REG_SZ : REG_QWORD;
    } else {
        return false;
    }
    return type != REG_NONE;
}

struct Written {
    std::wstring key;
    std::wstring name;
};

// What is wrong with the ADMX against the code's table; empty when nothing.
std::vector<std::string> TemplateFaults(const XmlElement& admx)
{
    std::vector<std::string> faults;
    std::vector<Written> written;
    const XmlElement* policies = admx.Child(L"policies");
    if (admx.name != L"policyDefinitions" || !policies) return {"not a policyDefinitions document with policies"};
    for (const XmlElement* policy : policies->Children(L"policy")) {
        const std::string name = Utf8(policy->Attribute(L"name"));
        if (policy->Attribute(L"class") != L"Machine")
            faults.push_back(name + ": class is not Machine (the tool reads HKEY_LOCAL_MACHINE)");
        if (!policy->Attribute(L"valueName").empty())
            faults.push_back(name + ": the policy itself writes a value");
        const XmlElement* elements = policy->Child(L"elements");
        if (!elements || elements->children.empty()) {
            faults.push_back(name + ": no element");
            continue;
        }
        for (const XmlElement& element : elements->children) {
            std::wstring key = element.Attribute(L"key");
            if (key.empty()) key = policy->Attribute(L"key");
            const std::wstring valueName = element.Attribute(L"valueName");
            DWORD type = REG_NONE;
            if (!WrittenType(element, type)) {
                faults.push_back(name + ": element <" + Utf8(element.name) + "> writes no single value");
                continue;
            }
            bool known = false;
            for (const PolicyValue& value : kPolicyValues) {
                if (key != value.key || valueName != value.name) continue;
                known = true;
                if (!value.Accepts(type))
                    faults.push_back(name + ": " + Utf8(valueName) + " is written as a type the code does not read");
            }
            if (!known) faults.push_back(name + ": the code reads no " + Utf8(key) + "\\" + Utf8(valueName));
            written.push_back({key, valueName});
        }
    }
    for (const PolicyValue& value : kPolicyValues) {
        bool offered = false;
        for (const Written& w : written) offered = offered || (w.key == value.key && w.name == value.name);
        if (!offered) faults.push_back("no policy writes " + Utf8(value.name));
    }
    return faults;
}

// Every "$(kind.id)" in the attributes of the element and those inside it.
void References(const XmlElement& element, const std::wstring& kind, std::set<std::wstring>& ids)
{
    const std::wstring open = L"$(" + kind + L".";
    for (const auto& attribute : element.attributes) {
        const std::wstring& value = attribute.second;
        if (value.compare(0, open.size(), open) == 0 && value.back() == L')')
            ids.insert(value.substr(open.size(), value.size() - open.size() - 1));
    }
    for (const XmlElement& child : element.children) References(child, kind, ids);
}

const XmlElement* FindById(const XmlElement* table, const wchar_t* name, const std::wstring& id)
{
    if (!table) return nullptr;
    for (const XmlElement* entry : table->Children(name))
        if (entry->Attribute(L"id") == id) return entry;
    return nullptr;
}

// What the language file lacks for the ADMX; empty when nothing.
std::vector<std::string> LanguageFaults(const XmlElement& admx, const XmlElement& adml)
{
    std::vector<std::string> faults;
    const XmlElement* resources = adml.Child(L"resources");
    if (adml.name != L"policyDefinitionResources" || !resources) return {"not a policyDefinitionResources document"};
    const XmlElement* strings = resources->Child(L"stringTable");
    const XmlElement* presentations = resources->Child(L"presentationTable");
    std::set<std::wstring> ids;
    References(admx, L"string", ids);
    for (const std::wstring& id : ids)
        if (!FindById(strings, L"string", id)) faults.push_back("no string " + Utf8(id));
    const XmlElement* policies = admx.Child(L"policies");
    for (const XmlElement* policy : policies ? policies->Children(L"policy") : std::vector<const XmlElement*>()) {
        std::set<std::wstring> presentation;
        References(*policy, L"presentation", presentation);
        const XmlElement* elements = policy->Child(L"elements");
        std::set<std::wstring> elementIds;
        for (const XmlElement& element : elements ? elements->children : std::vector<XmlElement>())
            elementIds.insert(element.Attribute(L"id"));
        if (presentation.empty()) {
            if (!elementIds.empty()) faults.push_back(Utf8(policy->Attribute(L"name")) + " has no presentation");
            continue;
        }
        const XmlElement* shown = FindById(presentations, L"presentation", *presentation.begin());
        if (!shown) {
            faults.push_back("no presentation " + Utf8(*presentation.begin()));
            continue;
        }
        std::set<std::wstring> refIds;
        for (const XmlElement& control : shown->children)
            if (!control.Attribute(L"refId").empty()) refIds.insert(control.Attribute(L"refId"));
        if (refIds != elementIds)
            faults.push_back("presentation " + Utf8(*presentation.begin()) + " does not show exactly the elements");
    }
    return faults;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

bool HasChinese(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c >= 0x4E00 && c <= 0x9FFF) return true;
    return false;
}

}  // namespace

TEST(PolicyTemplate, OffersExactlyTheValuesTheCodeReads)
{
    const XmlElement admx = Parse(ReadSource("Orvane.admx"));
    EXPECT_EQ(Join(TemplateFaults(admx)), "");
    const XmlElement* namespaces = admx.Child(L"policyNamespaces");
    ASSERT_NE(namespaces, nullptr);
    ASSERT_NE(namespaces->Child(L"target"), nullptr);
    EXPECT_FALSE(namespaces->Child(L"target")->Attribute(L"namespace").empty());
    ASSERT_NE(admx.Child(L"resources"), nullptr);
    EXPECT_FALSE(admx.Child(L"resources")->Attribute(L"minRequiredRevision").empty());
}

TEST(PolicyTemplate, EachLanguageHasEveryStringAndPresentation)
{
    const XmlElement admx = Parse(ReadSource("Orvane.admx"));
    for (const char* language : {"en-US", "zh-CN"}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(Join(LanguageFaults(admx, Parse(ReadSource(std::string(language) + "/Orvane.adml")))), "");
    }
}

TEST(PolicyTemplate, ChineseTextsAreInChinese)
{
    const XmlElement adml = Parse(ReadSource("zh-CN/Orvane.adml"));
    const XmlElement* strings = adml.Child(L"resources")->Child(L"stringTable");
    ASSERT_NE(strings, nullptr);
    for (const XmlElement* entry : strings->Children(L"string")) {
        if (entry->TrimmedText() == L"Orvane") continue;  // the product's name
        EXPECT_TRUE(HasChinese(entry->text)) << Utf8(entry->Attribute(L"id"));
    }
}

// The checks themselves: each template fault below must be found.
TEST(PolicyTemplate, FindsATemplateThatDiffersFromTheCode)
{
    const std::string good = ReadSource("Orvane.admx");
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"<multiText id=\"ServerNamesList\"", "<list id=\"ServerNamesList\""},      // a key of values, not one value
        {"<multiText id=\"TrustedRootCAList\"", "<decimal id=\"TrustedRootCAList\""},  // REG_DWORD
        {"<multiText id=\"ServerNamesList\"", "<boolean id=\"ServerNamesList\""},      // REG_DWORD 1 or 0
        {"valueName=\"TrustedRootCA\"", "valueName=\"TrustedRootCAs\""},           // a name the code never reads
        {"class=\"Machine\"", "class=\"User\""},                                     // HKEY_CURRENT_USER
        {"key=\"Software\\Policies\\Orvane\"", "key=\"Software\\Orvane\""},         // the user's own key
        {"key=\"Software\\Policies\\Orvane\">", "key=\"Software\\Policies\\Orvane\" valueName=\"ServerNames\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_FALSE(TemplateFaults(Parse(Replaced(good, c.from, c.to))).empty());
    }
    // A policy taken out leaves a value of the code's table unoffered.
    const size_t from = good.find("    <policy name=\"TrustedRootCA\"");
    const size_t to = good.find("</policy>", from);
    ASSERT_NE(to, std::string::npos);
    std::string without = good;
    without.erase(from, to + 9 - from);
    EXPECT_NE(Join(TemplateFaults(Parse(without))).find("TrustedRootCA"), std::string::npos);
}

TEST(PolicyTemplate, FindsALanguageFileThatLacksWhatTheTemplateNames)
{
    const XmlElement admx = Parse(ReadSource("Orvane.admx"));
    const std::string good = ReadSource("en-US/Orvane.adml");
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"<string id=\"ServerNames_Help\">", "<string id=\"ServerNamesHelp\">"},
        {"<string id=\"ServerValidation\">", "<string id=\"Validation\">"},
        {"<presentation id=\"TrustedRootCA\">", "<presentation id=\"TrustedRoots\">"},
        {"refId=\"ServerNamesList\"", "refId=\"ServerNames\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_FALSE(LanguageFaults(admx, Parse(Replaced(good, c.from, c.to))).empty());
    }
}
