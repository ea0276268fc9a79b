#pragma once

#include "camera/QxCamera2.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxNullRenderer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderState.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"
#include "textures/QxTextureSampler.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

// A null renderer for tests that writes what it is asked to do as short lines, so that a test compares
// whole sequences:
//   "checkError", "startFrame" (with " near N far F" when given a camera), "clearBuffers 3", "endFrame",
//   "setViewport 0 0 640 480", "set<Kind>State" for each state setter, "renderList <visual>",
//   "renderItem <batch>", "drawGeometry <geometry>", "enableNullTexture <unit>",
//   and for the back-end objects it makes: "create <Kind> <resource>", "enable <Kind> <resource>" (textures
//   add the unit), "disable ...", "upload VertexBuffer <resource>", "delete <Kind> <resource>" (" lost"
//   when released with the graphics context gone).
// Kinds: RenderBatch, VertexFormat, VertexBuffer, IndexBuffer, Texture2D, TextureCube, GraphicsProgram,
// StateSet. Objects are shown by the name a test gave them (name()), a scene node by its name, anything
// else as "#n" in the order it first appears. Names are kept by address: name only objects that outlive
// the lines that mention them.
//
// Unlike the plain null renderer it behaves like a back end with a current-binding record: a state set's
// object enables the set's program and binds the textures of its samplers (units 0 to 3; a sampler
// without texture gets the null texture), a render batch's object enables the geometry's vertex format and
// buffers, and a unit counts as bound once a texture or the null texture was bound to it. So a pass that
// samples textures draws once its textures are loaded and realised. startFrame and endFrame keep the
// in-frame flag. It releases everything it still holds, state sets included, when it is destroyed.
class QxRecordingRenderer : public QxNullRenderer
{
public:
    using Log = std::vector<std::string>;

    explicit QxRecordingRenderer(QxStatisticsManager* statistics = nullptr) : QxNullRenderer(statistics)
    {
        mRenderState = &mUnits;
    }

    ~QxRecordingRenderer() override
    {
        releaseRenderObjects(true);
        for (const QxStateSet* stateSet : std::set<const QxStateSet*>(mStateSets))
            QxRenderer::unbind(stateSet);
        mRenderState = nullptr;
    }

    // ---- What tests read and set ----

    Log mLog;

    // The lines whose first word is one of `words`, in order.
    Log lines(std::initializer_list<std::string> words) const
    {
        Log kept;
        for (const std::string& line : mLog)
            if (std::find(words.begin(), words.end(), line.substr(0, line.find(' '))) != words.end())
                kept.push_back(line);
        return kept;
    }
    void clear() { mLog.clear(); }

    void name(const void* object, const std::string& name) { mNames[object] = name; }
    std::string nameOf(const void* object)
    {
        if (!object)
            return "null";
        auto found = mNames.find(object);
        if (found == mNames.end())
            found = mNames.emplace(object, "#" + std::to_string(++mUnnamed)).first;
        return found->second;
    }
    std::string nameOf(const QxSpatial* node)
    {
        if (node && !node->getName().empty() && !mNames.count(node))
            return node->getName();
        return nameOf(static_cast<const void*>(node));
    }
    // The engine's render nodes are spatials.
    std::string nameOf(const QxRenderNode* node) { return nameOf(static_cast<const QxSpatial*>(node)); }

    void setSupportsShaders(bool supports) { mSupportsShaders = supports; }

    // The registries and the pending set, as the base keeps them.
    size_t registered() const
    {
        return mRenderBatches.size() + mVertexFormats.size() + mVertexBuffers.size() + mIndexBuffers.size() +
               mTextures2D.size() + mTexturesCube.size() + mGraphicsPrograms.size();
    }
    bool isRegistered(const QxRenderBatch* r) const { return mRenderBatches.count(r) == 1; }
    bool isRegistered(const QxVertexFormat* r) const { return mVertexFormats.count(r) == 1; }
    bool isRegistered(const QxVertexBuffer* r) const { return mVertexBuffers.count(r) == 1; }
    bool isRegistered(const QxIndexBuffer* r) const { return mIndexBuffers.count(r) == 1; }
    bool isRegistered(const QxTexture2D* r) const { return mTextures2D.count(r) == 1; }
    bool isRegistered(const QxTextureCube* r) const { return mTexturesCube.count(r) == 1; }
    bool isRegistered(const QxGraphicsProgram* r) const { return mGraphicsPrograms.count(r) == 1; }
    const PendingTextures& getPendingTextures() const { return mPendingTextures; }

    // ---- The renderer interface ----

    void renderList(const QxRenderNode* node) override
    {
        record("renderList " + nameOf(node));
        QxNullRenderer::renderList(node);
    }
    void renderItem(const QxRenderBatch* batch) override
    {
        record("renderItem " + nameOf(batch));
        QxNullRenderer::renderItem(batch);
    }
    void startFrame(QxRenderCamera* renderCamera) override
    {
        std::string line = "startFrame";
        // The engine's cameras are the camera module's; the record shows their clip planes.
        if (const auto* camera = dynamic_cast<const QxCamera2*>(renderCamera)) {
            const QxCamera2::Frustum& frustum = camera->getFrustum();
            line += " near " + number(frustum[QxCamera2::eNear]) + " far " + number(frustum[QxCamera2::eFar]);
        }
        record(line);
        mInFrame = true;
    }
    void endFrame() override
    {
        record("endFrame");
        mInFrame = false;
    }
    void setViewport(int x, int y, int width, int height) override
    {
        record("setViewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
               std::to_string(height));
    }
    void clearBuffers(unsigned int mask) override { record("clearBuffers " + std::to_string(mask)); }
    void setAlphaState(const QxAlphaState*) override { record("setAlphaState"); }
    void setBlendState(const QxBlendState*) override { record("setBlendState"); }
    void setCullState(const QxCullState*) override { record("setCullState"); }
    void setClearState(const QxClearState*) override { record("setClearState"); }
    void setColorMaskState(const QxColorMaskState*) override { record("setColorMaskState"); }
    void setDepthState(const QxDepthState*) override { record("setDepthState"); }
    void setFogState(const QxFogState*) override { record("setFogState"); }
    void setLightState(const QxLightState*) override { record("setLightState"); }
    void setMaterialState(const QxMaterialState*) override { record("setMaterialState"); }
    void setStencilState(const QxStencilState*) override { record("setStencilState"); }
    void setWireState(const QxWireState*) override { record("setWireState"); }
    void drawGeometry(const QxGeometry* geometry) override { record("drawGeometry " + nameOf(geometry)); }
    bool supportsShaders() const override { return mSupportsShaders; }
    void checkError() override { record("checkError"); }
    void enableNullTexture(int unit) override
    {
        record("enableNullTexture " + std::to_string(unit));
        mUnits.bind(unit);
    }

    using QxNullRenderer::unbind;
    void unbind(const QxStateSet* stateSet) override
    {
        mStateSets.erase(stateSet);
        QxNullRenderer::unbind(stateSet);
    }

    QxGraphicsObject* createRenderBatch(const QxRenderBatch* r) override { return make(eBatch, r); }
    QxGraphicsObject* createVertexFormat(const QxVertexFormat* r) override { return make(eFormat, r); }
    QxGraphicsObject* createVertexBuffer(const QxVertexBuffer* r) override { return make(eVertices, r); }
    QxGraphicsObject* createIndexBuffer(const QxIndexBuffer* r) override { return make(eIndices, r); }
    QxGraphicsObject* createTexture2D(const QxTexture2D* r) override { return make(eTexture, r); }
    QxGraphicsObject* createTextureCube(const QxTextureCube* r) override { return make(eCube, r); }
    QxGraphicsObject* createGraphicsProgram(const QxGraphicsProgram* r, const QxShaderParameters*) override
    {
        return make(eProgram, r);
    }
    QxGraphicsObject* createStateSet(const QxStateSet* r) override
    {
        mStateSets.insert(r);
        return make(eStateSet, r);
    }

private:
    enum Kind
    {
        eBatch,
        eFormat,
        eVertices,
        eIndices,
        eTexture,
        eCube,
        eProgram,
        eStateSet
    };

    class Units : public QxRenderState
    {
    public:
        bool isTextureUnitBound(int unit) const override { return valid(unit) && mBound[unit]; }
        void bind(int unit)
        {
            if (valid(unit))
                mBound[unit] = true;
        }

    private:
        static bool valid(int unit) { return unit >= 0 && unit < QxRenderer::mscTextureUnits; }
        bool mBound[QxRenderer::mscTextureUnits] = {};
    };

    // One class for every kind: what a back end would bind, it asks the renderer for.
    class Object : public QxGraphicsObject
    {
    public:
        Object(QxRecordingRenderer& recorder, Kind kind, const void* resource, std::string what)
            : QxGraphicsObject(&recorder), mRecorder(recorder), mKind(kind), mResource(resource),
              mWhat(std::move(what))
        {}
        ~Object() override { mRecorder.record("delete " + mWhat + (isContextLost() ? " lost" : "")); }

        void enable(QxRenderer* renderer) override
        {
            mRecorder.record("enable " + mWhat);
            if (mKind != eBatch)
                return;
            const QxGeometry* geometry = static_cast<const QxRenderBatch*>(mResource)->getGeometry();
            const QxVertexBuffer* vertices = geometry ? geometry->getVertexBuffer() : nullptr;
            if (vertices && vertices->getFormat())
                renderer->enable(vertices->getFormat());
            if (vertices)
                renderer->enable(vertices);
            if (const QxIndexBuffer* indices = geometry ? geometry->getIndexBuffer() : nullptr)
                renderer->enable(indices);
        }
        void disable(QxRenderer*) override { mRecorder.record("disable " + mWhat); }
        void enable(QxRenderer*, int unit) override
        {
            mRecorder.record("enable " + mWhat + " " + std::to_string(unit));
            mRecorder.mUnits.bind(unit);
        }
        void disable(QxRenderer*, int unit) override
        {
            mRecorder.record("disable " + mWhat + " " + std::to_string(unit));
        }
        void enable(QxRenderer*, const QxGraphicsProgram*, const QxShaderParameters*) override
        {
            mRecorder.record("enable " + mWhat);
        }
        void enable(QxRenderer* renderer, const QxStateSet* stateSet) override
        {
            mRecorder.record("enable " + mWhat);
            const QxShaderParameters* parameters = stateSet->getShaderParameters();
            if (const QxGraphicsProgram* program = stateSet->getProgram())
                renderer->enable(program, parameters);
            const int units = parameters ? std::min(parameters->getSamplerCount(), mscTextureUnits) : 0;
            for (int unit = 0; unit < units; ++unit) {
                const QxTextureSampler* sampler = parameters->getSampler(unit);
                const QxGraphicsTexture* texture = sampler ? sampler->getTexture() : nullptr;
                if (const QxTexture2D* plain = texture ? texture->asTexture2D() : nullptr)
                    renderer->enable(plain, unit);
                else if (const QxTextureCube* cube = texture ? texture->asTextureCube() : nullptr)
                    renderer->enable(cube, unit);
                else
                    renderer->enableNullTexture(unit);
            }
        }
        void disable(QxRenderer*, const QxStateSet*) override { mRecorder.record("disable " + mWhat); }
        void upload(QxRenderer*) override { mRecorder.record("upload " + mWhat); }

    private:
        QxRecordingRenderer& mRecorder;
        Kind mKind;
        const void* mResource;
        std::string mWhat;
    };

    static std::string number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }

    void record(const std::string& line) { mLog.push_back(line); }

    QxGraphicsObject* make(Kind kind, const void* resource)
    {
        static const char* const kinds[] = {"RenderBatch", "VertexFormat", "VertexBuffer",    "IndexBuffer",
                                            "Texture2D",   "TextureCube",  "GraphicsProgram", "StateSet"};
        const std::string what = std::string(kinds[kind]) + " " + nameOf(resource);
        record("create " + what);
        return new Object(*this, kind, resource, what);
    }

    Units mUnits;
    bool mSupportsShaders = false;
    std::map<const void*, std::string> mNames;
    int mUnnamed = 0;
    // State sets realised here and still alive: the base keeps no registry of them.
    std::set<const QxStateSet*> mStateSets;
};
