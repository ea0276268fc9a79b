#pragma once

#include "renderer/DrawTestSupport.h"
#include "renderer/GLCallRecorder.h"

#include "renderer/QxIndexBuffer.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace OGLES2TestSupport {

// `count` vertices of a format, with the given bytes (zeroes when none are given).
inline QxRefPtr<QxVertexBuffer> vertices(const std::string& format, int count, int usage,
                                         const void* bytes = nullptr)
{
    QxRefPtr<QxVertexFormat> layout(QxVertexFormat::fromString(format));
    QxRefPtr<QxVertexBuffer> made(new QxVertexBuffer(layout.get(), count, usage));
    QxDataBuffer* data = made->getData();
    if (bytes)
        std::memcpy(data->getData(), bytes, data->getSize());
    else
        std::memset(data->getData(), 0, data->getSize());
    return made;
}

// Indices of `size` bytes each (the values truncated to that width).
inline QxRefPtr<QxIndexBuffer> indices(int size, const std::vector<uint32_t>& values, int usage)
{
    QxRefPtr<QxIndexBuffer> made(new QxIndexBuffer(static_cast<int>(values.size()), size, usage));
    unsigned char* bytes = made->getData()->getData();
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(bytes + i * size, &values[i], static_cast<size_t>(size));
    return made;
}

inline QxRefPtr<QxGeometry> geometry(int type, QxVertexBuffer* vertexBuffer, QxIndexBuffer* indexBuffer = nullptr)
{
    return QxRefPtr<QxGeometry>(new QxGeometry(type, vertexBuffer, indexBuffer));
}

struct Value
{
    std::string mName;
    int mKind;
    std::vector<float> mFloats;
};

// A one-pass technique whose pass has a program of the two texts, the values (in order) and one 2D sampler
// (without texture) per sampler name. Every state of the pass is the parent chain's: none.
inline QxRefPtr<QxRenderingTechnique> technique(const std::string& name, const std::vector<Value>& values,
                                                const std::vector<std::string>& samplers = {},
                                                const std::string& vertexText = "vertex",
                                                const std::string& fragmentText = "fragment")
{
    QxRefPtr<QxRenderingTechnique> made(new QxRenderingTechnique(1, name));
    QxRefPtr<QxStateSet> pass(new QxStateSet());
    QxRefPtr<QxShaderParameters> parameters(
        new QxShaderParameters(static_cast<int>(samplers.size()), static_cast<int>(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        QxRefPtr<QxShaderValue> value(new QxShaderValue(values[i].mKind));
        if (!values[i].mFloats.empty())
            value->setFloats(values[i].mFloats.data(), static_cast<int>(values[i].mFloats.size()));
        parameters->setValue(static_cast<int>(i), values[i].mName, value.get());
    }
    for (size_t unit = 0; unit < samplers.size(); ++unit) {
        QxRefPtr<QxTextureSampler> sampler(new QxTextureSampler());
        sampler->setType(QxTextureSampler::eST_2D);
        parameters->setSampler(static_cast<int>(unit), samplers[unit], sampler.get());
    }
    pass->setShaderParameters(parameters.get());
    QxRefPtr<QxGraphicsProgram> program(new QxGraphicsProgram());
    program->getVertexSource() = vertexText;
    program->getFragmentSource() = fragmentText;
    pass->setProgram(program.get());
    made->setPassStateSet(0, pass.get());
    return made;
}

// The state set of a batch's only pass.
inline QxStateSet* pass(const QxRenderBatch* batch)
{
    return batch->getTechnique()->getPassStateSet(0);
}

// A texture of the format and size with one level, its bytes counting up from 0.
inline QxRefPtr<QxTexture2D> texture(int format, int width, int height, int levels = 1)
{
    QxRefPtr<QxTexture2D> made(new QxTexture2D(format, width, height, levels));
    QxDataBuffer* data = made->getData();
    for (unsigned i = 0; i < data->getSize(); ++i)
        data->getData()[i] = static_cast<unsigned char>(i);
    return made;
}

// The GL back end over a recorder; everything it made is released (with GL calls) before it goes.
struct RecordedBackEnd
{
    GLCallRecorder mGL;
    QxOGLES2Renderer mRenderer{nullptr, mGL.functions()};

    ~RecordedBackEnd() { mRenderer.releaseRenderObjects(false); }

    // One frame drawing the batch, the log cleared first.
    GLCallRecorder::Log draw(const QxRenderBatch* batch)
    {
        mGL.clear();
        mRenderer.startFrame(nullptr);
        mGL.clear();
        mRenderer.renderItem(batch);
        mRenderer.endFrame();
        return mGL.mLog;
    }
};

} // namespace OGLES2TestSupport
