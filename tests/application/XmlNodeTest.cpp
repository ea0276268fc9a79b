/*
 * Exercises XPath queries over parsed XML: walking node sets, converting results to strings,
 * numbers and bracketed lists, binding namespaces, and handling bad input. Most tests build a
 * document through parse(), check isValid(), then query either the document itself or a node
 * obtained from select(). A selection starts before its first node, so next() has to run before
 * relative queries on it find anything. The getters share one contract, checked throughout: the
 * return value says whether a usable value was found, and the output receives that value or the
 * caller's default.
 */
#include "buffers/QxDataBuffer.h"
#include "xml/QxXmlDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The odd values are deliberate inputs for the getter tests: a number padded with spaces, a
// decimal comma, an empty attribute, numbers beyond the int range, and a closing bracket that
// comes before the opening one.
const char sDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<config version="2.5">
  <flags>
    <flag name="first" value=" 2.5 "/>
    <flag name="second" value="2,5"/>
  </flags>
  <empty value=""/>
  <number value="-3.9" big="1e12" small="-1e12"/>
  <vector>position (1, 2, 3) end</vector>
  <unbracketed>1, 2, 3</unbracketed>
  <reversed>) 4, 5, 6 (7, 8, 9</reversed>
</config>
)";

std::unique_ptr<QxXmlDocument> parse(const std::string& text)
{
    // The buffer is destroyed on return, so queries made later through the returned document must
    // not depend on it.
    QxDataBuffer buffer;
    buffer.copyData(text.data(), unsigned(text.size()));
    return std::make_unique<QxXmlDocument>(buffer);
}

} // namespace

TEST(XmlNode, WalksANodeSetWithHasNextAndNext)
{
    const std::unique_ptr<QxXmlDocument> document = parse(sDocument);
    ASSERT_TRUE(document->isValid());

    QxXmlNode flags = document->select("flags/flag");
    std::string names;
    // hasNext() only looks ahead; next() does the moving, and the first call lands on the first
    // match.
    while (flags.hasNext()) {
        flags.next();
        std::string name;
        EXPECT_TRUE(flags.getString("@name", name, "none"));
        names += name + ";";
    }
    EXPECT_EQ(names, "first;second;");

    EXPECT_FALSE(document->select("flags/missing").hasNext());
    // Absolute paths work from any node.
    QxXmlNode flagsElement = document->select("/config/flags");
    ASSERT_TRUE(flagsElement.hasNext());
    flagsElement.next();
    EXPECT_TRUE(flagsElement.exists("flag[@name='second']"));
    EXPECT_TRUE(flagsElement.exists("/config/empty"));
    EXPECT_FALSE(flagsElement.exists("flag[@name='third']"));

    // Copies share the cursor.
    QxXmlNode walker = document->select("flags/flag");
    // Only walker is advanced below, yet copy must then read "first".
    QxXmlNode copy = walker;
    walker.next();
    std::string name;
    copy.getString("@name", name, "");
    EXPECT_EQ(name, "first");

    // Before the first next() a selection has no current node.
    QxXmlNode unstarted = document->select("flags/flag");
    // name still holds "first" here, so the next check proves that the default overwrites old
    // content.
    EXPECT_FALSE(unstarted.getString("@name", name, "default"));
    EXPECT_EQ(name, "default");
    EXPECT_FALSE(unstarted.select("@name").hasNext());
}

TEST(XmlNode, GettersGiveTheDefaultForWhatIsMissingOrNotANumber)
{
    const std::unique_ptr<QxXmlDocument> document = parse(sDocument);
    ASSERT_TRUE(document->isValid());

    struct StringCase
    {
        const char* xpath;
        bool found;
        const char* expected;
    };
    // An empty attribute counts as not found, a set of several nodes yields its first, and a
    // non-node result such as count() is turned into text. A malformed expression or an unbound
    // prefix gives the default.
    const StringCase strings[] = {
        {"@version", true, "2.5"},           {"flags/flag[2]/@name", true, "second"},
        {"empty/@value", false, "default"},  {"missing/@value", false, "default"},
        {"flags/flag/@name", true, "first"}, {"count(flags/flag)", true, "2"},
        {"flags/flag[", false, "default"},   {"ns:flags", false, "default"},
    };
    for (const StringCase& c : strings) {
        std::string out;
        EXPECT_EQ(document->getString(c.xpath, out, "default"), c.found) << c.xpath;
        EXPECT_EQ(out, c.expected) << c.xpath;
    }

    struct NumberCase
    {
        const char* xpath;
        bool found;
        double expected;
    };
    // Surrounding spaces are accepted, but "2,5" is rejected whole, not read as 2. Expressions are
    // evaluated too: 2.5 * 2 gives 5.0.
    const NumberCase numbers[] = {
        {"flags/flag[1]/@value", true, 2.5}, {"flags/flag[2]/@value", false, -1.0}, {"empty/@value", false, -1.0},
        {"missing/@value", false, -1.0},     {"number/@value", true, -3.9},         {"@version * 2", true, 5.0},
    };
    for (const NumberCase& c : numbers) {
        // Starts at a value different from the -1.0 default, so a getter that left the output
        // untouched would fail.
        double d = 0.0;
        EXPECT_EQ(document->getDouble(c.xpath, d, -1.0), c.found) << c.xpath;
        EXPECT_EQ(d, c.expected) << c.xpath;
        float f = 0.0f;
        EXPECT_EQ(document->getFloat(c.xpath, f, -1.0f), c.found) << c.xpath;
        EXPECT_EQ(f, float(c.expected)) << c.xpath;
    }

    struct IntCase
    {
        const char* xpath;
        bool found;
        int expected;
    };
    // Fractions are cut toward zero, so -3.9 gives -3, not -4. Values out of range clamp to the
    // nearest int limit and still count as found: 1e12 gives 2147483647.
    const IntCase ints[] = {
        {"number/@value", true, -3},
        {"number/@big", true, 2147483647},
        {"number/@small", true, -2147483647 - 1},
        {"empty/@value", false, 7},
    };
    for (const IntCase& c : ints) {
        int i = 0;
        EXPECT_EQ(document->getInt(c.xpath, i, 7), c.found) << c.xpath;
        EXPECT_EQ(i, c.expected) << c.xpath;
    }

    struct ListCase
    {
        const char* xpath;
        bool found;
        QxVector<3, float> expected;
    };
    const QxVector<3, float> fallback(-1.0f, -1.0f, -1.0f);
    // The list begins after the opening bracket, and the closing one may be absent: ") 4, 5, 6 (7,
    // 8, 9" gives 7, 8, 9. Three numbers without an opening bracket are not a list.
    const ListCase lists[] = {
        {"vector", true, {1.0f, 2.0f, 3.0f}},
        {"unbracketed", false, fallback},
        {"reversed", true, {7.0f, 8.0f, 9.0f}},
        {"missing", false, fallback},
    };
    for (const ListCase& c : lists) {
        QxVector<3, float> out;
        EXPECT_EQ(document->getBracketedList(c.xpath, out, fallback), c.found) << c.xpath;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.xpath;
    }
}

TEST(XmlNode, NamespacesBoundOnAQueryReachItsSelections)
{
    QxXmlDocument document(std::string(R"(<r xmlns:q="urn:q"><q:item q:id="7"/><item id="8"/></r>)"));
    ASSERT_TRUE(document.isValid());
    std::string id;
    // Prefixes match by URI, not by spelling: p finds nothing until it is bound to the URI the
    // document calls q. The item with id 8 has no namespace and so never matches.
    EXPECT_FALSE(document.getString("p:item/@p:id", id, "none"));
    EXPECT_TRUE(document.registerNamespace("p", "urn:q"));
    EXPECT_TRUE(document.getString("p:item/@p:id", id, "none"));
    EXPECT_EQ(id, "7");
    QxXmlNode items = document.select("p:item");
    ASSERT_TRUE(items.hasNext());
    items.next();
    // Evaluated on the selected node, so this passes only if the binding made on the document
    // carried over.
    EXPECT_TRUE(items.exists("self::p:item"));
    // A default-constructed node belongs to no document, so the binding is refused.
    EXPECT_FALSE(QxXmlNode().registerNamespace("p", "urn:q"));
}

TEST(XmlNode, MalformedDocumentsAreInvalidAndAnswerDefaults)
{
    // In order: empty input, an unclosed element, mismatched tags, plain text, a declaration
    // without a root, bytes that are not valid UTF-8, and two roots.
    const char* texts[] = {
        "", "<config>", "<a></b>", "not xml at all", "<?xml version=\"1.0\"?>", "<a>\xff\xfe</a>", "<a/><b/>"};
    for (const char* text : texts) {
        const std::unique_ptr<QxXmlDocument> document = parse(text);
        EXPECT_FALSE(document->isValid()) << text;
        std::string out;
        EXPECT_FALSE(document->getString("/*", out, "default")) << text;
        EXPECT_EQ(out, "default");
        float f = 0.0f;
        // The expression "1" needs no node, yet an invalid document must still answer with the
        // default.
        EXPECT_FALSE(document->getFloat("1", f, 4.5f)) << text;
        EXPECT_EQ(f, 4.5f);
        EXPECT_FALSE(document->select("/*").hasNext()) << text;
        EXPECT_FALSE(document->exists("/*")) << text;
    }
}

TEST(XmlNode, DocumentsReadNoExternalEntityAndHandlesOutliveThem)
{
    const std::string secretPath = testing::TempDir() + "qx_xml_secret.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // document naming it is parsed.
    std::ofstream(secretPath) << "secret";
    const std::string text =
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secretPath + "\">]><a><b name=\"kept\"/><c>&x;</c></a>";
    // Declared outside the block so that it outlives the document, which is destroyed at the
    // closing brace; the queries after it run through this handle alone.
    QxXmlNode b;
    {
        const std::unique_ptr<QxXmlDocument> document = parse(text);
        // The external entity must not make parsing fail; only its content has to stay out.
        ASSERT_TRUE(document->isValid());
        std::string content;
        document->getString("c", content, "");
        EXPECT_EQ(content.find("secret"), std::string::npos);
        b = document->select("b");
    }
    ASSERT_TRUE(b.hasNext());
    b.next();
    std::string name;
    EXPECT_TRUE(b.getString("@name", name, ""));
    EXPECT_EQ(name, "kept");
    std::remove(secretPath.c_str());
}
