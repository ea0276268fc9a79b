#pragma once

#include "foundation/QxColor.h"
#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "scene/QxOrientation.h"

#include <list>
#include <string>

class QxLightNode;

namespace QxEngine {

class QxAnimation;
class QxLightPrivate;

// The public handle of one of the viewer's lights (QxIEngine::getLight). Its attributes are the light node's
// animation targets, so animations drive them as well; the light state follows at the next update pass.
// Without an implementation (or node) setters do nothing and getters give the origin without system,
// orientation 0, colours (0, 0, 0, 1), cutoff -1, exponent 0, not directional and no animation. Main thread
// only.
class QxLight : public QxReferenced
{
public:
    QxLight() = default;
    QxLight(const QxLight&) = delete;
    QxLight& operator=(const QxLight&) = delete;
    ~QxLight() override;

    // Takes ownership; a previous implementation is deleted first.
    void setPrivate(QxLightPrivate* implementation);
    QxLightPrivate* getPrivate() const { return mPrivate; }

    virtual void setAnimation(const std::string& name, QxEngine::QxRefPtr<QxAnimation> animation);
    QxEngine::QxRefPtr<QxAnimation> getAnimation(const std::string& name) const;
    QxEngine::QxRefPtr<QxAnimation> editAnimation(const std::string& name);
    void getAnimationNames(std::list<std::string>& names) const;

    // Converted into the scene system; used while the light is positional.
    void setPosition(const QxPosition& position);
    QxPosition getPosition() const;
    // The light shines along the orientation's Y axis.
    void setOrientation(const QxOrientation& orientation);
    QxOrientation getOrientation() const;
    void setAmbient(const QxColor& color);
    QxColor getAmbient() const;
    void setDiffuse(const QxColor& color);
    QxColor getDiffuse() const;
    void setSpecular(const QxColor& color);
    QxColor getSpecular() const;
    void setEmission(const QxColor& color);
    QxColor getEmission() const;
    // The cosine below which the spot gives no light (-1: no cone).
    void setSpotCutoff(double cutoff);
    double getSpotCutoff() const;
    void setSpotExponent(double exponent);
    double getSpotExponent() const;
    void setDirectional(bool directional);
    bool isDirectional() const;

private:
    ::QxLightNode* node() const;

    QxLightPrivate* mPrivate = nullptr;
};

} // namespace QxEngine
