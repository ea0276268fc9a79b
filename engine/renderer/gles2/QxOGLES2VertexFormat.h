#pragma once

#include "renderer/QxGraphicsObject.h"

#include <map>

class QxVertexFormat;

// A vertex format for OpenGL ES 2: per attribute semantic, how GL reads it from the current vertex buffer.
// Enabling it points the attributes the current program uses and switches only the attribute arrays that
// differ from those the previous format left enabled.
class QxOGLES2VertexFormat : public QxGraphicsObject
{
public:
    struct Attribute
    {
        int mComponents = 0;
        unsigned mType = 0;
        // Four unsigned bytes are colours and read as 0 to 1; everything else as it is.
        bool mNormalized = false;
        int mOffset = 0;
    };

    // Attributes whose type is unknown or that reach past the vertex stride are left out, with a warning.
    QxOGLES2VertexFormat(QxRenderer* renderer, const QxVertexFormat* format);

    // Nothing without a current vertex buffer or without a linked program for the pass.
    void enable(QxRenderer* renderer) override;

    int getStride() const { return mStride; }
    // By semantic code (1 to 9).
    const std::map<int, Attribute>& getAttributes() const { return mAttributes; }

private:
    int mStride = 0;
    std::map<int, Attribute> mAttributes;
};
