#pragma once

#include "archive/QxObject.h"

#include <list>
#include <string>

class QxAnimationChannel;
class QxFunctor;

// The engine side of an animation: a named list of channels and the length and loop mode of one pass.
class QxEngineAnimation : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxEngineAnimation)

public:
    // The values of QxEngine::QxLoopModes.
    enum LoopMode
    {
        eNoLoop = 0,
        eLoop = 1,
        ePingPong = 2
    };

    QxEngineAnimation();
    QxEngineAnimation(const QxEngineAnimation&) = delete;
    QxEngineAnimation& operator=(const QxEngineAnimation&) = delete;
    ~QxEngineAnimation() override;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    // Seconds.
    float getDuration() const { return mDuration; }
    void setDuration(float seconds) { mDuration = seconds; }
    int getLoopMode() const { return mLoopMode; }
    void setLoopMode(int mode) { mLoopMode = mode; }

    // Appends a new channel with these values.
    void addChannel(const std::string& nodeName, const std::string& targetName, QxFunctor* functor);
    // Appends an existing channel (shared, not copied); null is ignored.
    void addChannel(QxAnimationChannel* channel);
    // The first channel whose node and target names both equal the arguments, or null.
    QxAnimationChannel* findChannel(const std::string& nodeName, const std::string& targetName) const;
    const std::list<QxRefPtr<QxAnimationChannel>>& getChannels() const { return mChannels; }

private:
    float mDuration = 0.0f;
    int mLoopMode = eNoLoop;
    std::list<QxRefPtr<QxAnimationChannel>> mChannels;
    std::string mName;
};
