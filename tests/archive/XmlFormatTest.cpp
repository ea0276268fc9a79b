/*
 * Checks the XML archive format from both sides: the exact text written for a bounding sphere, and
 * which texts the reader accepts or refuses. The tests go through the harness's writeXml and
 * readXml; the last one also drives an archive reader directly to look at a single value. The
 * sphere text serves as expected output in one test and as the good input that another breaks
 * piece by piece. A refused text must yield no object and the error eMalformed.
 */
#include "ArchiveTestSupport.h"
#include "foundation/QxStringToolbox.h"
#include "xmlstreams/QxXmlDomNode.h"

#include <gtest/gtest.h>

namespace {

// Compared character for character with the writer's output, so the indentation, the attribute
// order and the final line break all count. nbChunks is 2 for the two value elements, center and
// radius.
const char* const kSphereXml = "<root>\n"
                               "  <QxBoundingSphere version=\"1\" name=\"root\" id=\"1\" nbChunks=\"2\">\n"
                               "    <Vector3 name=\"center\" value=\"1 2 3\"/>\n"
                               "    <Float name=\"radius\" value=\"0.5\"/>\n"
                               "  </QxBoundingSphere>\n"
                               "</root>\n";

// Checks the class before the cast, so an object of another class gives null instead of a bad
// pointer. The result is borrowed: the caller has to keep its reference for as long as it uses the
// sphere.
const QxBoundingSphere* asSphere(const QxRefPtr<QxObject>& object)
{
    return isKindOf(object.get(), "QxBoundingSphere") ? static_cast<const QxBoundingSphere*>(object.get())
                                                      : nullptr;
}

} // namespace

TEST(XmlFormat, LayoutNamesEveryNodeAndReadsBackWithOrWithoutIndentation)
{
    ArchiveHarness harness;
    QxRefPtr<QxBoundingSphere> sphere(new QxBoundingSphere(QxVec3f(1, 2, 3), 0.5f));
    const std::string text = harness.writeXml(sphere.get());
    EXPECT_EQ(text, kSphereXml);
    // The second input drops the line breaks and every pair of spaces. Indents are two or four
    // spaces wide and vanish completely, while the single spaces between attributes stay, so the
    // text remains well formed.
    for (const std::string& input :
         {text, QxStringToolbox::replaceAll(QxStringToolbox::replaceAll(text, "\n", ""), "  ", "")}) {
        QxArchiveError error;
        const QxRefPtr<QxObject> object = harness.readXml(input, &error);
        const QxBoundingSphere* read = asSphere(object);
        ASSERT_TRUE(read) << input;
        EXPECT_EQ(error, QxArchiveError::eNone);
        EXPECT_EQ(read->getCenter(), QxVec3f(1, 2, 3));
        EXPECT_EQ(read->getRadius(), 0.5f);
    }
}

TEST(XmlFormat, StringsRoundTripExactly)
{
    ArchiveHarness harness;
    // A standard XML parser turns a raw line break or tab inside an attribute value into a space,
    // and markup characters would end the value or the tag, so these names survive only if the
    // writer escapes them. The last name holds a two-byte UTF-8 character.
    const std::string names[] = {"a b",    "",           "  leading and trailing  ", "two\nlines\tand a tab",
                                 "<&>\"'", "caf\xC3\xA9"};
    for (const std::string& name : names) {
        QxRefPtr<TestHolder> holder(new TestHolder());
        holder->mName = name;
        holder->mChildren.emplace_back(new QxBoundingSphere(QxVec3f(1, 2, 3), 0.5f));
        QxRefPtr<QxObject> read = harness.readXml(harness.writeXml(holder.get()));
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(static_cast<TestHolder*>(read.get())->mName, name);
    }
}

TEST(XmlFormat, ValuesFollowTheTextRules)
{
    ArchiveHarness harness;
    struct Case
    {
        const char* center;
        const char* radius;
        bool reads;
        float expectedRadius;
    };
    // A number must use up its whole text, so "0.5x" fails. A vector needs three components: "1 2"
    // fails, but the fourth in "1 2 3 4" is passed over.
    const Case cases[] = {
        // Six significant digits are written; more are read as given.
        {"1 2 3", "0.1234567", true, 0.1234567f},
        {"1 2 3", "-inf", true, -std::numeric_limits<float>::infinity()},
        {"1 2 3", "1e3", true, 1000.0f},
        {"1 2 3", "", false, 0},
        {"1 2 3", "abc", false, 0},
        {"1 2 3", "0.5x", false, 0},
        {"1 2", "0.5", false, 0},
        {"1 2 3 4", "0.5", true, 0.5f},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("<root><QxBoundingSphere version=\"1\" name=\"root\" id=\"1\" "
                                             "nbChunks=\"2\"><Vector3 name=\"center\" value=\"") +
                                 c.center + "\"/><Float name=\"radius\" value=\"" + c.radius +
                                 "\"/></QxBoundingSphere></root>";
        QxArchiveError error;
        const QxRefPtr<QxObject> object = harness.readXml(text, &error);
        EXPECT_EQ(object.valid(), c.reads) << c.center << " / " << c.radius;
        EXPECT_EQ(error, c.reads ? QxArchiveError::eNone : QxArchiveError::eMalformed) << c.radius;
        if (c.reads) {
            // An exact comparison: the text has to parse to the same float as the literal, so
            // 0.1234567 must not be cut to six digits on the way in.
            EXPECT_EQ(asSphere(object)->getRadius(), c.expectedRadius);
        }
    }
    QxRefPtr<QxBoundingSphere> sphere(new QxBoundingSphere(QxVec3f(1, 2, 3), 0.1234567f));
    // 0.1234567 rounded to six significant digits is 0.123457, so a float written to XML can come
    // back slightly changed.
    EXPECT_NE(harness.writeXml(sphere.get()).find("value=\"0.123457\""), std::string::npos);
}

TEST(XmlFormat, MissingAttributesAndElementsFail)
{
    ArchiveHarness harness;
    const std::string text = kSphereXml;
    struct Case
    {
        const char* what;
        // Each occurrence of this piece in the good text is replaced by the next field. The case
        // "a child", for example, removes the radius element while nbChunks still says 2.
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        // The enclosing element has a "name" too: a missing one must not be taken from there.
        {"value name", "<Float name=\"radius\" value", "<Float value"},
        {"value", " value=\"0.5\"", ""},
        {"version", "version=\"1\" ", ""},
        {"object id", " id=\"1\"", ""},
        {"child count", " nbChunks=\"2\"", ""},
        {"a child", "<Float name=\"radius\" value=\"0.5\"/>", ""},
        {"the document element", "<root>", "<archive>"},
        {"well-formedness", "</root>", "</rot>"},
        {"everything", text, ""},
    };
    for (const Case& c : cases) {
        QxArchiveError error;
        const std::string broken = QxStringToolbox::replaceAll(text, c.from, c.to);
        // A piece that does not occur leaves the text as it was. Without this check, a change to
        // the sphere text could make a case feed good input to the reader and report the wrong
        // problem.
        ASSERT_NE(broken, text) << c.what;
        EXPECT_FALSE(harness.readXml(broken, &error)) << c.what;
        EXPECT_EQ(error, QxArchiveError::eMalformed) << c.what;
    }
}

TEST(XmlFormat, BoolsAndElementsOfUnknownClasses)
{
    ArchiveHarness harness;
    struct Case
    {
        const char* token;
        bool value;
    };
    // Only "true", "on" and "1" give true here. Another word such as "yes" reads as false and is
    // not an error.
    const Case cases[] = {{"true", true},   {"on", true}, {"1", true},
                          {"false", false}, {"0", false}, {"yes", false}};
    for (const Case& c : cases) {
        // holder{"h", 1 child: an unknown class holding a Bool, then the sphere}: the unknown element is
        // left whole, so the sphere is the next child the holder meets.
        const std::string text =
            std::string(
                "<root><QxObject version=\"1\" name=\"root\" id=\"1\" nbChunks=\"4\">"
                "<String name=\"name\" value=\"h\"/><Int name=\"nbChildren\" value=\"1\"/>"
                "<QxFutureThing version=\"2\" name=\"x\" id=\"2\" nbChunks=\"1\"><Bool name=\"b\" value=\"") +
            c.token +
            "\"/></QxFutureThing>"
            "<QxBoundingSphere version=\"1\" name=\"child\" id=\"3\" nbChunks=\"2\"><Vector3 name=\"center\" "
            "value=\"1 2 3\"/><Float name=\"radius\" value=\"0.5\"/></QxBoundingSphere></QxObject></root>";
        // nbChunks is 4 because it counts the name, the child count, the unknown element and the
        // sphere, whereas nbChildren is 1 and counts the sphere alone.
        QxRefPtr<QxObject> object = harness.readXml(text);
        ASSERT_TRUE(object) << c.token;
        // The cast is unchecked and relies on the harness's classes creating a TestHolder for the
        // element name QxObject.
        auto* holder = static_cast<TestHolder*>(object.get());
        ASSERT_EQ(holder->mChildren.size(), 1u);
        EXPECT_TRUE(asSphere(holder->mChildren[0]));

        // The same token again, now as a bare value directly under the root, because the value
        // inside the unknown element cannot be reached through the holder.
        std::istringstream in(std::string("<root><Bool name=\"b\" value=\"") + c.token + "\"/></root>");
        QxArchiveReader reader(&harness.mClasses, nullptr);
        ASSERT_TRUE(reader.readHeader(new QxArchiveXmlInputStream(&in)));
        QxRefPtr<QxArchiveNode> node = reader.readNode();
        // The cast gives null for a node of another type, so the test stops here before the value
        // is read through it.
        ASSERT_TRUE(QxArchiveValue<bool>::cast(node.get()));
        EXPECT_EQ(QxArchiveValue<bool>::cast(node.get())->getValue(), c.value) << c.token;
    }
}
