/*
 * Turns one model element into a flat record of strings, flags and numbers. Each attribute is read
 * with a default, so a sparse element still gives a complete record. The transform, matrix and
 * texture animation texts are copied unparsed, while the flag names become a bit mask and the
 * child texture elements a list.
 */
#include "application/loading/QxModelNodeDescription.h"

#include "foundation/QxStringToolbox.h"
#include "xml/QxXmlNode.h"

namespace {

// The position of a name is its bit number, so the order must match the Attribute enum:
// "eBillboard" at index 4 sets bit 4, value 16.
constexpr const char* mscAttributeNames[] = {"eFlatten",     "eLight",     "eAnimation",      "eNoCullFace",
                                             "eBillboard",   "eClickable", "eUsesSortedList", "eNoDepthTest",
                                             "eNoDepthMask", "eNoLight"};
constexpr int mscAttributeCount = sizeof(mscAttributeNames) / sizeof(mscAttributeNames[0]);

std::string readString(const QxXmlNode& node, const std::string& xpath, const std::string& defaultValue)
{
    std::string value;
    node.getString(xpath, value, defaultValue);
    return value;
}

} // namespace

void readModelNodeAttributes(QxModelNodeDescription& description, const QxXmlNode& node)
{
    // Flags are or-ed in and textures appended below, so a reused description would otherwise keep
    // those of its previous element.
    description = QxModelNodeDescription();
    description.mId = readString(node, "@id", "");
    description.mResource = readString(node, "@resource", "");
    description.mEnabled = QxStringToolbox::toBool(readString(node, "@enabled", "true"));
    description.mForceVisible = QxStringToolbox::toBool(readString(node, "@forceVisible", "false"));
    for (const std::string& piece : QxStringToolbox::split(readString(node, "@attributes", ""), ",")) {
        // "eLight,eNoLight" gives bits 1 and 9, so 2 + 512 = 514. A negative index sets nothing.
        const int bit = QxStringToolbox::indexOf(piece, mscAttributeNames, mscAttributeCount);
        if (bit >= 0)
            description.mAttributes |= int32_t(1) << bit;
    }
    description.mTransform = readString(node, "@transform", "");
    description.mTextureMatrix = readString(node, "@textureMatrix", "");
    description.mTextureAnimation = readString(node, "@textureAnimation", "");
    description.mBillboardMatrix = readString(node, "@billboardMatrix", "");
    description.mAnimation = QxStringToolbox::toVec4(readString(node, "@animation", ""));
    QxStringToolbox::split(readString(node, "@startupAnimations", ""), ",", description.mStartupAnimations);
    int zIndex = 0;
    node.getInt("@zIndex", zIndex, 0);
    description.mZIndex = zIndex;
    QxXmlNode textures = node.select("texture");
    while (textures.hasNext()) {
        textures.next();
        int channel = -1;
        textures.getInt("@channel", channel, -1);
        description.mTextures.emplace_back(readString(textures, "@textureID", ""), channel);
    }
}
