#pragma once

#include "foundation/QxRefPtr.h"

#include <vector>

class QxFogState;
class QxLightingState;
class QxLightNode;
class QxMaterialState;
class QxNode;
class QxRenderingTechniqueLibrary;
class QxStateSet;
class QxWireState;

namespace QxEngine {

// The viewer's render options: its own fog, wire-frame, lighting and material states, the flags that modes
// and handles switch, and the light slots a dataset's state set fills, each with a light node in the scene
// that animates it. The built-in techniques share the states (bindDefaultStates) rather than copy them, so
// that a change made here shows in everything they draw.
//
// Made with the viewer and kept for its whole life: the states are never replaced, so pointers to them stay
// valid. Main thread only.
class QxRenderOptions
{
public:
    // Fog, wire frame, lighting and material with their default values, no light slot.
    QxRenderOptions();
    QxRenderOptions(const QxRenderOptions&) = delete;
    QxRenderOptions& operator=(const QxRenderOptions&) = delete;
    // The light nodes go before the lighting state whose lights they point to.
    ~QxRenderOptions();

    // Shares the states with the first pass of the built-in techniques the library has: fog and wire frame
    // with the scene techniques, lighting and material with those that light (the 4th-generation ones
    // too). The fog becomes linear grey of density 0 and the lighting state is switched off.
    void bindDefaultStates(QxRenderingTechniqueLibrary& techniques);
    // The states take the set's lighting, material and fog, where the set (or a set it inherits from) has
    // them. Each light of the lighting fills a light slot (a new light state when the slot is empty) and gets
    // a new light node under `lightParent`; the light nodes of an earlier lighting leave the scene.
    void applyStateSet(const QxStateSet& stateSet, QxNode& lightParent);

    // Slots 0 to getNumLights() - 1 are the light slots.
    QxLightingState* getLightingState() const { return mLightingState.get(); }
    QxMaterialState* getMaterialState() const { return mMaterialState.get(); }
    QxFogState* getFogState() const { return mFogState.get(); }
    QxWireState* getWireState() const { return mWireState.get(); }
    // One per light slot, in slot order.
    const std::vector<::QxRefPtr<QxLightNode>>& getLightNodes() const { return mLightNodes; }

    // Each switch also sets the enabled flag of its state.
    void setLightingEnabled(bool enabled);
    bool isLightingEnabled() const { return mLightingEnabled; }
    void setFogEnabled(bool enabled);
    bool isFogEnabled() const { return mFogEnabled; }
    // Distances from the eye, in scene units.
    void setFogStart(float start);
    void setFogEnd(float end);
    void setFogDensity(float density);
    void setWireframe(bool enabled);
    void toggleWireframe();
    // Fog and lighting switched off; the lighting state's own flag is left as it is.
    void reset();

private:
    ::QxRefPtr<QxFogState> mFogState;
    ::QxRefPtr<QxWireState> mWireState;
    ::QxRefPtr<QxLightingState> mLightingState;
    ::QxRefPtr<QxMaterialState> mMaterialState;
    // After the states: a light node holds its slot's light state without counting it.
    std::vector<::QxRefPtr<QxLightNode>> mLightNodes;
    bool mFogEnabled = false;
    bool mLightingEnabled = false;
};

} // namespace QxEngine
