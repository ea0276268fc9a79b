#pragma once

#include "renderer/QxRecordingRenderer.h"

#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace DrawTestSupport {

// A triangle of format "P3f" (no index buffer).
inline QxRefPtr<QxGeometry> triangle()
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3f"));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 3, QxGraphicsBuffer::eUsageStatic));
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::memcpy(vertices->getData()->getData(), corners, sizeof corners);
    return QxRefPtr<QxGeometry>(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr));
}

// One pass of a hand-made technique: its sampler units (named "s0", "s1", ..., without texture) and
// whether it has a program. A shared per-draw value, when given, is value 0 of every pass.
struct PassSpec
{
    int samplers = 0;
    bool program = false;
};

inline QxRefPtr<QxRenderingTechnique> technique(const std::string& name, const std::vector<PassSpec>& passes,
                                                QxShaderValue* perDraw = nullptr)
{
    QxRefPtr<QxRenderingTechnique> made(new QxRenderingTechnique(static_cast<int>(passes.size()), name));
    for (size_t p = 0; p < passes.size(); ++p) {
        QxRefPtr<QxStateSet> stateSet(new QxStateSet());
        QxRefPtr<QxShaderParameters> parameters(new QxShaderParameters(passes[p].samplers, perDraw ? 1 : 0));
        if (perDraw)
            parameters->setValue(0, "uRefreshed", perDraw);
        for (int unit = 0; unit < passes[p].samplers; ++unit)
            parameters->setSampler(unit, "s" + std::to_string(unit), new QxTextureSampler());
        stateSet->setShaderParameters(parameters.get());
        if (passes[p].program)
            stateSet->setProgram(new QxGraphicsProgram());
        made->setPassStateSet(static_cast<int>(p), stateSet.get());
    }
    return made;
}

// A batch drawing `geometry` with a new instance of `technique` (none when null).
inline QxRefPtr<QxRenderBatch> batch(QxGeometry* geometry, QxRenderingTechnique* technique)
{
    QxRefPtr<QxRenderingTechniqueInstance> instance(technique ? technique->createInstance() : nullptr);
    return QxRefPtr<QxRenderBatch>(new QxRenderBatch(geometry, instance.get()));
}

inline QxRefPtr<QxVisual> visual(const std::string& name, const std::vector<QxRefPtr<QxRenderBatch>>& batches)
{
    QxRefPtr<QxModel> model(new QxModel());
    for (const QxRefPtr<QxRenderBatch>& b : batches)
        model->addRenderBatch(b.get());
    QxRefPtr<QxVisual> made(new QxVisual(model.get()));
    made->setName(name);
    return made;
}

// A per-draw value that writes its refreshes into the renderer's log, among the calls they precede.
class LoggedValue : public QxShaderValue
{
public:
    explicit LoggedValue(QxRecordingRenderer& renderer) : QxShaderValue(eCT_Float1), mRenderer(renderer)
    {
        mPerDraw = true;
    }
    void update(const QxGeometry* geometry, const QxRenderCamera*) override
    {
        mRenderer.mLog.push_back("update " + mRenderer.nameOf(geometry));
    }
    void updateForNode(const QxRenderNode* node, const QxRenderCamera*) override
    {
        mRenderer.mLog.push_back("updateForNode " + mRenderer.nameOf(node));
    }

private:
    QxRecordingRenderer& mRenderer;
};

// A 4 x 4 opaque texture, each texel (i, j) of its own colour (j from the bottom), so that a picture's
// texels can be worked out exactly: (40 + 60 i, 40 + 60 j, 255 - 35 (i + j), 255).
inline QxRefPtr<QxTexture2D> checkerTexture()
{
    QxRefPtr<QxTexture2D> made(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 4, 4, 1));
    uint8_t* out = made->getData()->getData();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const uint8_t texel[4] = {uint8_t(40 + 60 * i), uint8_t(40 + 60 * j), uint8_t(255 - 35 * (i + j)),
                                      255};
            std::memcpy(out + (j * 4 + i) * 4, texel, 4);
        }
    return made;
}

} // namespace DrawTestSupport
