#include "camera/QxEngineAnimation.h"

#include "camera/QxAnimationChannel.h"

QxEngineAnimation::QxEngineAnimation() = default;

QxEngineAnimation::~QxEngineAnimation() = default;

void QxEngineAnimation::addChannel(const std::string& nodeName, const std::string& targetName, QxFunctor* functor)
{
    mChannels.emplace_back(new QxAnimationChannel(nodeName, targetName, functor));
}

void QxEngineAnimation::addChannel(QxAnimationChannel* channel)
{
    if (channel)
        mChannels.emplace_back(channel);
}

QxAnimationChannel* QxEngineAnimation::findChannel(const std::string& nodeName,
                                                   const std::string& targetName) const
{
    for (const QxRefPtr<QxAnimationChannel>& channel : mChannels)
        if (channel->getNodeName() == nodeName && channel->getTargetName() == targetName)
            return channel.get();
    return nullptr;
}
