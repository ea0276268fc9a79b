#pragma once

#include "classes/QxObject.h"

#include <string>

class QxFunctor;

// Which value an engine animation drives, and how: the node holding the target (empty for the animated
// node itself, "qx_local_animation_node" for its local animation node, else the name of a node below it),
// the target's name on that node, and the functor that maps the cursor to the value. Channels, and so
// their functors, are shared between copies of an animation.
class QxAnimationChannel : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxAnimationChannel)

public:
    QxAnimationChannel();
    QxAnimationChannel(const std::string& nodeName, const std::string& targetName, QxFunctor* functor);
    QxAnimationChannel(const QxAnimationChannel&) = delete;
    QxAnimationChannel& operator=(const QxAnimationChannel&) = delete;
    ~QxAnimationChannel() override;

    const std::string& getNodeName() const { return mNodeName; }
    void setNodeName(const std::string& name) { mNodeName = name; }
    const std::string& getTargetName() const { return mTargetName; }
    void setTargetName(const std::string& name) { mTargetName = name; }
    QxFunctor* getFunctor() const { return mFunctor.get(); }
    void setFunctor(QxFunctor* functor);

private:
    std::string mNodeName;
    std::string mTargetName;
    QxRefPtr<QxFunctor> mFunctor;
};
