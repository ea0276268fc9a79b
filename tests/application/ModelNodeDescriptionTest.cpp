/*
 * Reads small model elements from XML text into a description and checks what present, absent and
 * malformed attributes turn into. Both tests go through one helper that dirties the description
 * before the read, so an expected default also proves that the old value was overwritten.
 */
#include "application/loading/QxModelNodeDescription.h"
#include "xml/QxXmlDocument.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>

namespace {

// The element must be a model, since the path selects only that name under the layer wrapper;
// next() steps onto the match before its attributes are read.
QxModelNodeDescription read(const std::string& element)
{
    QxXmlDocument document("<layer>" + element + "</layer>");
    QxXmlNode models = document.select("/layer/model");
    QxModelNodeDescription description;
    // What a reused description held before must not leak into the next element.
    description.mResource = "stale";
    description.mTextures.emplace_back("stale", 1);
    // Sets bits 0 to 9, which covers the highest flag expected below, so a read that only added
    // flags would fail.
    description.mAttributes = 0x3FF;
    models.next();
    readModelNodeAttributes(description, models);
    return description;
}

} // namespace

TEST(ModelNodeAttributes, FlagsAreNamedExactlyAndEveryOtherAttributeHasItsDefault)
{
    struct Case
    {
        std::string element;
        int attributes;
        QxVec4f animation;
        int zIndex;
    };
    // Flags are combined by OR: eLight is 0b10 and eNoCullFace adds 0b1000, giving 0b1010. A
    // repeated, empty or wrongly cased name adds nothing. An animation needs exactly four numbers,
    // so three or five leave it all zero.
    const Case cases[] = {
        {"<model/>", 0, QxVec4f(0, 0, 0, 0), 0},
        {"<model attributes='eLight,eNoCullFace'/>", 0b1010, QxVec4f(0, 0, 0, 0), 0},
        // No trimming: " eNoCullFace" names no flag.
        {"<model attributes='eLight, eNoCullFace'/>", 0b10, QxVec4f(0, 0, 0, 0), 0},
        {"<model attributes='eNoLight,elight,eFlatten,,eFlatten'/>", 0b1000000001, QxVec4f(0, 0, 0, 0), 0},
        {"<model animation='0,0,1,90' zIndex='7.9'/>", 0, QxVec4f(0, 0, 1, 90), 7},
        {"<model animation='0,0,1' zIndex='deep'/>", 0, QxVec4f(0, 0, 0, 0), 0},
        {"<model animation='1,2,3,4,5' zIndex='-3'/>", 0, QxVec4f(0, 0, 0, 0), -3},
    };
    for (const Case& c : cases) {
        const QxModelNodeDescription d = read(c.element);
        EXPECT_EQ(d.mAttributes, c.attributes) << c.element;
        EXPECT_EQ(d.mAnimation, c.animation) << c.element;
        EXPECT_EQ(d.mZIndex, c.zIndex) << c.element;
    }

    // Enabled is the one switch that is on when its attribute is absent.
    const QxModelNodeDescription plain = read("<model/>");
    EXPECT_TRUE(plain.mEnabled);
    EXPECT_FALSE(plain.mForceVisible);
    EXPECT_TRUE(plain.mResource.empty());
    EXPECT_TRUE(plain.mTextures.empty());
    // No animation named "" is ever started.
    EXPECT_TRUE(plain.mStartupAnimations.empty());
}

TEST(ModelNodeAttributes, TextsAndTexturesAreKeptAsWritten)
{
    const QxModelNodeDescription d = read(
        "<model id='door' resource='doors/a' enabled='off' forceVisible='1' transform='T(1,2,3)'"
        " textureMatrix='S(2,2,1)' textureAnimation='spin' billboardMatrix='B' startupAnimations='open,glow'>"
        "<texture textureID='wood' channel='0'/><texture textureID='metal'/><texture channel='2.7'/></model>");
    EXPECT_EQ(d.mId, "door");
    EXPECT_EQ(d.mResource, "doors/a");
    EXPECT_FALSE(d.mEnabled);
    EXPECT_TRUE(d.mForceVisible);
    EXPECT_EQ(d.mTransform, "T(1,2,3)");
    EXPECT_EQ(d.mTextureMatrix, "S(2,2,1)");
    EXPECT_EQ(d.mTextureAnimation, "spin");
    EXPECT_EQ(d.mBillboardMatrix, "B");
    EXPECT_EQ(d.mStartupAnimations, (std::list<std::string>{"open", "glow"}));
    // A texture without a channel gets -1 (it is not bound); channels are truncated.
    const std::list<std::pair<std::string, int32_t>> textures = {{"wood", 0}, {"metal", -1}, {"", 2}};
    // A texture without a textureID stays in the list under an empty name, and the comparison also
    // fixes document order.
    EXPECT_EQ(d.mTextures, textures);
}
