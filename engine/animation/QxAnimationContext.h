#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTag.h"

#include <list>
#include <string>
#include <unordered_map>

class QxAnimatableBinding;
class QxEngineAnimation;
class QxSpatialTagMap;

// A node's engine animations by name, attached under the "animation" tag. While installed on a node it
// is a target of each of its animations (QxEngineAnimation::addTarget) and keeps an animatable binding
// among the node's update callbacks: the binding attaches a playing animation's channels to the animation
// targets of the node and its subtree, and sets them every frame. Main thread only.
class QxAnimationContext : public QxSpatialContext
{
    QX_DECLARE_CLASS_TYPE(QxAnimationContext)

public:
    using AnimationMap = std::unordered_map<std::string, QxRefPtr<QxEngineAnimation>>;

    QxAnimationContext();
    QxAnimationContext(const QxAnimationContext&) = delete;
    QxAnimationContext& operator=(const QxAnimationContext&) = delete;
    // The animations stop naming this context as one of their targets (their channels are detached when
    // they are attached).
    ~QxAnimationContext() override;

    QxAnimationContext* asAnimationContext() override { return this; }

    const AnimationMap& getAnimations() const { return mAnimations; }
    // Stores the animation under the name. An animation held under the name before stops being hosted here
    // (its channels are detached); null only removes the name. Storing the animation the name already holds
    // changes nothing.
    void setAnimation(const std::string& name, QxEngineAnimation* animation);
    // The animation held under the name, or null.
    const QxEngineAnimation* getAnimation(const std::string& name) const;
    QxEngineAnimation* editAnimation(const std::string& name);
    // Appends every name, in the map's order.
    void getAnimationNames(std::list<std::string>& names) const;

    // What the animations call on the contexts that host them; nothing until the context has been
    // installed. Attaching binds each channel of the animation to the target it names (see
    // QxAnimatableBinding::attach), detaching lets the targets go, applying sets them at the animation's
    // cursor (the stored one, or the one evaluated now).
    void attachAnimation(const std::string& name, QxEngineAnimation* animation, QxSpatialTagMap* tagMap);
    void detachAnimation(const std::string& name);
    void applyAnimation(const std::string& name, QxEngineAnimation* animation, bool useStoredCursor);

    // An uninstalled context holding, under the same names, new stopped animations with the same duration
    // and loop mode that share the originals' channels, animation manager and tag map; the copies have no
    // name, relay, end alarm, target or binding.
    QxSpatialContext* clone() const override;
    // Installed on another node, the context leaves the first one. Installing makes a new binding, adds it
    // to the node's update callbacks and makes the context a target of every animation.
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    // The context stops being a target of its animations and the binding leaves the node's callbacks.
    void uninstall(QxSpatial* spatial) override;

    QxSpatial* getSpatial() const { return mSpatial; }
    QxAnimatableBinding* getBinding() const { return mBinding.get(); }

private:
    void removeBinding();

    AnimationMap mAnimations;
    QxSpatial* mSpatial = nullptr;
    QxSpatialTag mTag;
    QxRefPtr<QxAnimatableBinding> mBinding;
};
