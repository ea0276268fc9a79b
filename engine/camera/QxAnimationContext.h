#pragma once

#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTag.h"

#include <list>
#include <string>
#include <unordered_map>

class QxEngineAnimation;

// A node's engine animations by name, attached under the "animation" tag. Main thread only.
class QxAnimationContext : public QxSpatialContext
{
    QX_DECLARE_CLASS_TYPE(QxAnimationContext)

public:
    using AnimationMap = std::unordered_map<std::string, QxRefPtr<QxEngineAnimation>>;

    QxAnimationContext();
    QxAnimationContext(const QxAnimationContext&) = delete;
    QxAnimationContext& operator=(const QxAnimationContext&) = delete;
    ~QxAnimationContext() override;

    const AnimationMap& getAnimations() const { return mAnimations; }
    // Stores the animation under the name, replacing another; null removes the name.
    void setAnimation(const std::string& name, QxEngineAnimation* animation);
    // The animation held under the name, or null.
    const QxEngineAnimation* getAnimation(const std::string& name) const;
    QxEngineAnimation* editAnimation(const std::string& name);
    // Appends every name, in the map's order.
    void getAnimationNames(std::list<std::string>& names) const;

    // An uninstalled context holding, under the same names, new stopped animations with the same
    // duration and loop mode that share the originals' channels; the copies have no name.
    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;

private:
    AnimationMap mAnimations;
    QxSpatial* mSpatial = nullptr;
    QxSpatialTag mTag;
};
