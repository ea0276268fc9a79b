#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxVector.h"

#include <cstdint>
#include <list>
#include <string>
#include <utility>

class QxXmlNode;

// One "./model" element of a layer: which model to place and how (Part of the engine configuration). The
// texts are parsed later by the model instantiation.
class QxModelNodeDescription : public QxRefCounted
{
public:
    // Bit i of getAttributes() is set when the i-th name is listed in "@attributes".
    enum Attribute
    {
        eFlatten = 0,
        eLight = 1,
        eAnimation = 2,
        eNoCullFace = 3,
        eBillboard = 4,
        eClickable = 5,
        eUsesSortedList = 6,
        eNoDepthTest = 7,
        eNoDepthMask = 8,
        eNoLight = 9
    };

    QxModelNodeDescription() = default;
    QxModelNodeDescription(const QxModelNodeDescription& other) = default;
    QxModelNodeDescription& operator=(const QxModelNodeDescription& other) = default;

    std::string mId;
    std::string mResource;
    int32_t mAttributes = 0;
    std::string mTransform;
    std::string mTextureMatrix;
    std::string mTextureAnimation;
    std::string mBillboardMatrix;
    QxVec4f mAnimation;
    std::list<std::string> mStartupAnimations;
    // (texture id, channel); a channel below 0 binds nothing.
    std::list<std::pair<std::string, int32_t>> mTextures;
    bool mEnabled = false;
    bool mForceVisible = false;
    int32_t mZIndex = 0;
};

// The same record under the name the model instantiation gives it: the attributes of a layer's model node.
using QxLayerNodeAttributes = QxModelNodeDescription;

// Fills the description from a "./model" element, every field first reset. Never fails: a missing or
// malformed attribute gives its default ("@enabled" true, "@forceVisible" false, zeros, empty texts;
// "@attributes" names are matched exactly, without trimming).
void readModelNodeAttributes(QxModelNodeDescription& description, const QxXmlNode& node);
