#pragma once

#include "foundation/QxRefCounted.h"

#include <cstdint>
#include <string>

class QxGraphicsObject;

// The complete vertex and fragment shader sources of a pass (byte strings: GLSL text for OpenGL ES 2, module
// code for Vulkan). A renderer realises the program into a back-end object the first time it enables it.
class QxGraphicsProgram : public QxRefCounted
{
public:
    QxGraphicsProgram();
    QxGraphicsProgram(const QxGraphicsProgram&) = delete;
    QxGraphicsProgram& operator=(const QxGraphicsProgram&) = delete;
    // Has the renderer that realised the program drop its back-end object.
    ~QxGraphicsProgram() override;

    const std::string& getVertexSource() const { return mVertexSource; }
    std::string& getVertexSource() { return mVertexSource; }
    const std::string& getFragmentSource() const { return mFragmentSource; }
    std::string& getFragmentSource() { return mFragmentSource; }

    // The back-end object of the renderer that realised the program; null until then. Written by the
    // renderer (and its back end) on the render thread only.
    QxGraphicsObject* getRealised() const { return mRealised; }
    void setRealised(QxGraphicsObject* realised) const { mRealised = realised; }
    // The order in which programs were made: the render bins order by it, not by address, so that the order
    // of draws does not follow where the allocator put them.
    std::uint64_t getSerial() const { return mSerial; }

private:
    friend class QxRenderer;

    mutable QxGraphicsObject* mRealised = nullptr;
    std::uint64_t mSerial;
    std::string mVertexSource;
    std::string mFragmentSource;
};
