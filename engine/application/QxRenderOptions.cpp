/*
 * Owns one fog, wire-frame, lighting and material state and lets many techniques draw with them.
 * bindDefaultStates puts pointers to these objects into technique passes; from then on the setters
 * and applyStateSet change the objects in place, so no technique has to be visited again.
 * applyStateSet also rebuilds the light nodes, which tie the light slots to the scene. The two
 * enabled flags are kept beside the states and answer the queries without reading them.
 */
#include "application/QxRenderOptions.h"

#include "lights/QxLightNode.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "renderstates/QxWireState.h"
#include "scene/QxNode.h"
#include "threads/QxThreadRole.h"

namespace QxEngine {

QxRenderOptions::QxRenderOptions()
    : mFogState(new QxFogState()), mWireState(new QxWireState()), mLightingState(new QxLightingState()),
      mMaterialState(new QxMaterialState())
{}

// Defined here because the header only forward-declares the state and node types that the members
// release.
QxRenderOptions::~QxRenderOptions() = default;

// Must run before changes to the states can show in the built-in techniques. It may run again: it
// sets the same pointers, but also resets the fog's mode, density and colour and disables the
// lighting state.
void QxRenderOptions::bindDefaultStates(QxRenderingTechniqueLibrary& techniques)
{
    QX_ASSERT_MAIN_THREAD();
    mFogState->setMode(QxFogState::eFOG_LINEAR);
    mFogState->setDensity(0.0f);
    mFogState->setColor(QxVec4f(180.0f / 255.0f, 180.0f / 255.0f, 180.0f / 255.0f, 1.0f));
    static const char* const fogAndWire[] = {"quadTextureMatrix",
                                             "sceneWater",
                                             "sceneGrass",
                                             "sceneTextured",
                                             "sceneTexturedWithTransform",
                                             "sceneTexturedWithTransformWithLight",
                                             "sceneColored",
                                             "sceneColoredWithTransform",
                                             "sceneAutoTextured",
                                             "sceneGrey"};
    // Not the same set as above: "sceneTexturedWithTransform" takes fog and wire frame only, while
    // "sceneUniformColorWithTransform" and the "qsg4" names take lighting and material only.
    static const char* const lightingAndMaterial[] = {"quadTextureMatrix",
                                                      "sceneWater",
                                                      "sceneGrass",
                                                      "sceneTextured",
                                                      "sceneTexturedWithTransformWithLight",
                                                      "sceneUniformColorWithTransform",
                                                      "sceneColored",
                                                      "sceneColoredWithTransform",
                                                      "sceneAutoTextured",
                                                      "sceneGrey",
                                                      "qsg4Baked",
                                                      "qsg4Phong",
                                                      "qsg4Phong_M",
                                                      "qsg4Phong_MD",
                                                      "qsg4Phong_MN",
                                                      "qsg4Phong_ME",
                                                      "qsg4Phong_MDN",
                                                      "qsg4Phong_MDE",
                                                      "qsg4Phong_MNE",
                                                      "qsg4Phong_MDNE",
                                                      "qsg4Phong_M_nospec",
                                                      "qsg4Phong_MD_nospec",
                                                      "qsg4Phong_MN_nospec",
                                                      "qsg4Phong_ME_nospec",
                                                      "qsg4Phong_MDN_nospec",
                                                      "qsg4Phong_MDE_nospec",
                                                      "qsg4Phong_MNE_nospec",
                                                      "qsg4Phong_MDNE_nospec"};
    // Null for a technique the library lacks, so the loops below skip that name and go on with the
    // rest.
    auto firstPass = [&techniques](const char* name) -> QxStateSet* {
        QxRenderingTechnique* technique = techniques.find(name);
        return technique ? technique->getPassStateSet(0) : nullptr;
    };
    for (const char* name : fogAndWire)
        if (QxStateSet* pass = firstPass(name))
            pass->setFogState(mFogState.get());
    for (const char* name : fogAndWire)
        if (QxStateSet* pass = firstPass(name))
            pass->setWireState(mWireState.get());
    // Acts on the state directly; mLightingEnabled is not written here.
    mLightingState->setEnabled(false);
    for (const char* name : lightingAndMaterial) {
        if (QxStateSet* pass = firstPass(name)) {
            pass->setLightingState(mLightingState.get());
            pass->setMaterialState(mMaterialState.get());
        }
    }
}

// Each of the three parts is applied on its own: a set without lighting leaves the present light
// nodes in the scene, and a set without fog leaves the fog as it was.
void QxRenderOptions::applyStateSet(const QxStateSet& stateSet, QxNode& lightParent)
{
    QX_ASSERT_MAIN_THREAD();
    // Assigns the contents rather than the pointer. The technique passes point to mLightingState,
    // so replacing the object would leave them drawing with the old one.
    if (const QxLightingState* lighting = stateSet.getLightingState()) {
        *mLightingState = *lighting;
        // Detached before the list is overwritten, since afterwards there would be no pointer here
        // through which to find the old nodes.
        for (const ::QxRefPtr<QxLightNode>& node : mLightNodes)
            if (node)
                node->detachFromParent();
        const int count = lighting->getNumLights();
        // Sized to the incoming lighting, with null entries that the loop below fills. A count of
        // 0 leaves the list empty, and the old nodes are already out of the scene.
        mLightNodes.assign(size_t(count), nullptr);
        // Runs from the highest slot down: with three lights the nodes are added to the parent in
        // the order 2, 1, 0, while mLightNodes stays indexed by slot.
        for (int i = count - 1; i >= 0; --i) {
            if (!mLightingState->getLight(i))
                mLightingState->setLight(i, new QxLightState());
            QxLightState* state = mLightingState->getLight(i);
            // An empty source slot copies nothing, but its slot here still gets a light state and
            // a node.
            if (const QxLightState* source = lighting->getLight(i))
                *state = *source;
            mLightNodes[size_t(i)] = new QxLightNode(state);
            lightParent.addChild(mLightNodes[size_t(i)].get());
        }
    }
    // Material and fog are also assigned in place, for the same sharing reason as the lighting.
    if (const QxMaterialState* material = stateSet.getMaterialState())
        *mMaterialState = *material;
    if (const QxFogState* fog = stateSet.getFogState())
        *mFogState = *fog;
}

// Flag and state are written together, so the query and the drawing agree after this call.
void QxRenderOptions::setLightingEnabled(bool enabled)
{
    mLightingEnabled = enabled;
    mLightingState->setEnabled(enabled);
}

void QxRenderOptions::setFogEnabled(bool enabled)
{
    mFogEnabled = enabled;
    mFogState->setEnabled(enabled);
}

// Start, end and density only store values; none of them switches the fog on.
void QxRenderOptions::setFogStart(float start)
{
    mFogState->setStart(start);
}

void QxRenderOptions::setFogEnd(float end)
{
    mFogState->setEnd(end);
}

void QxRenderOptions::setFogDensity(float density)
{
    mFogState->setDensity(density);
}

void QxRenderOptions::setWireframe(bool enabled)
{
    mWireState->setEnabled(enabled);
}

// Wire frame has no flag in this class, so the state itself is read and inverted.
void QxRenderOptions::toggleWireframe()
{
    mWireState->setEnabled(!mWireState->isEnabled());
}

// Fog goes through its setter, so its state follows the flag. Fog distances, density, wire frame,
// material and light nodes are left untouched.
void QxRenderOptions::reset()
{
    setFogEnabled(false);
    mLightingEnabled = false;
}

} // namespace QxEngine
