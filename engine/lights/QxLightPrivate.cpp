/*
 * Passes a light's animations, with its node and engine, to the shared spatial code, and refreshes
 * the light slots of the engine's viewer; without an engine, viewer or lighting state the refresh
 * does nothing.
 */
#include "lights/QxLightPrivate.h"

#include "camera/QxAnimation.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "lights/QxLightNode.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "scene/QxSpatialPrivate.h"

namespace QxEngine {

QxLightPrivate::QxLightPrivate(QxLightNode* node, QxHandleHost* engine) : mNode(node), mEngine(engine) {}

QxLightPrivate::~QxLightPrivate() = default;

void QxLightPrivate::setAnimation(const std::string& name, QxEngine::QxRefPtr<QxAnimation> animation)
{
    QxSpatialPrivate::hostAnimation(mNode.get(), mEngine, name, animation);
}

void QxLightPrivate::updateLightStates() const
{
    QxSceneHost* viewer = mEngine ? mEngine->getSceneHost() : nullptr;
    QxLightingState* lighting = viewer ? viewer->getLightingState() : nullptr;
    if (!lighting)
        return;
    for (int slot = 0; slot < lighting->getNumLights(); ++slot) {
        // An empty slot is filled first, because the refresh below goes through the slot's light;
        // a light already there keeps its state object.
        if (!lighting->getLight(slot))
            lighting->setLight(slot, new QxLightState());
        lighting->getLight(slot)->updateShaderValues();
    }
}

} // namespace QxEngine
