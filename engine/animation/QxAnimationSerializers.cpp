/*
 * Saves and restores animations, channels, contexts and transform stacks through pairs of write
 * and read functions, which the layouts at the end tie to class names. A reader takes values in
 * the order its writer added them, since readValue is given no property name, so a change to one
 * side needs the same change on the other. Lists are written as a count followed by their items. A
 * reader that returns false may leave its object partly filled.
 */
#include "animation/QxAnimationSerializers.h"
#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxEngineAnimation.h"
#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxMat4AnimationTarget.h"
#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxStackedMatrix.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedRotateAxis.h"
#include "animation/QxVec3AnimationTarget.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "functors/QxFunctor.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"

#include <list>
#include <utility>
#include <vector>

using QxPropertyReading::readObjectOf;

namespace {

// Playback state (cursor, flags, times, targets) is not archived.
void writeEngineAnimation(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    // The cast is unchecked, here and in the other functions: the object must be of the class its
    // layout names.
    auto& animation = static_cast<QxEngineAnimation&>(object);
    node.addValue("name", animation.getName());
    node.addValue("duration", animation.getDuration());
    node.addValue("loop", static_cast<int32_t>(animation.getLoopMode()));
    // Nodes are gathered before the count is written, because createObjectNode can return null and
    // the reader expects exactly as many channels as the count says. With three channels of which
    // one yields no node, nbChannels is 2.
    std::vector<QxRefPtr<QxArchiveNode>> channels;
    for (const QxRefPtr<QxAnimationChannel>& channel : animation.getChannels())
        if (QxRefPtr<QxArchiveNode> channelNode = context.createObjectNode("channel", channel.get()))
            channels.push_back(channelNode);
    node.addValue("nbChannels", static_cast<int32_t>(channels.size()));
    node.addChildren(channels);
}

bool readEngineAnimation(QxObject& object, QxArchiveReadContext& context)
{
    auto& animation = static_cast<QxEngineAnimation&>(object);
    std::string name;
    float duration = 0.0f;
    int32_t loop = 0;
    int32_t count = 0;
    // All four values are read before the first setter runs, so a failure here leaves the
    // animation untouched. A failure further down leaves it with its new name and perhaps some
    // channels.
    if (!context.readValue(name) || !context.readValue(duration) || !context.readValue(loop) ||
        !context.readValue(count))
        return false;
    animation.setName(name);
    // A length that is not a positive number has no pass to play: the archive is damaged.
    if (!animation.setDuration(duration))
        return false;
    animation.setLoopMode(loop);
    // A count of zero or less reads no channels and still succeeds.
    for (int32_t i = 0; i < count; ++i) {
        // The class name passed here is what the static_cast below relies on.
        QxRefPtr<QxObject> channel = readObjectOf(context, "channel", "QxAnimationChannel");
        if (!channel)
            return false;
        // The animation stores its own counted reference, so the channel lives on when the local
        // pointer goes. Two channels with the same node and target are both kept, and findChannel
        // returns the first.
        animation.addChannel(static_cast<QxAnimationChannel*>(channel.get()));
    }
    // The scene it is read for schedules its end alarms and names the tags its targets are found by.
    if (QxArchiveManagerHost* host = context.getHost())
        animation.setAnimationManager(host->getAnimationManager());
    // The tag map is set with or without a host. Without one the manager stays as it was; if that
    // is null, start makes an end alarm but schedules it nowhere, and the run then ends through
    // evaluate.
    animation.setTagMap(context.getTagMap());
    return true;
}

void writeChannel(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& channel = static_cast<QxAnimationChannel&>(object);
    node.addValue("name", channel.getNodeName());
    node.addValue("target", channel.getTargetName());
    node.addObject("functor", channel.getFunctor(), context);
}

// A channel drives nothing without its functor: a missing or mistyped one fails the read.
bool readChannel(QxObject& object, QxArchiveReadContext& context)
{
    auto& channel = static_cast<QxAnimationChannel&>(object);
    std::string nodeName;
    std::string targetName;
    if (!context.readValue(nodeName) || !context.readValue(targetName))
        return false;
    channel.setNodeName(nodeName);
    channel.setTargetName(targetName);
    QxRefPtr<QxObject> functor = readObjectOf(context, "functor", "QxFunctor");
    // Set even when null: the channel then keeps its names but has no functor, and the return
    // value reports the failure.
    channel.setFunctor(static_cast<QxFunctor*>(functor.get()));
    return functor != nullptr;
}

void writeAnimationContext(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& animations = static_cast<QxAnimationContext&>(object);
    std::list<std::string> names;
    animations.getAnimationNames(names);
    // Each name stays paired with its node, so an animation that yields no node drops out together
    // with its name and the count still matches what follows.
    std::vector<std::pair<std::string, QxRefPtr<QxArchiveNode>>> entries;
    for (const std::string& name : names)
        if (QxRefPtr<QxArchiveNode> animationNode =
                context.createObjectNode("anim", animations.editAnimation(name)))
            entries.emplace_back(name, animationNode);
    node.addValue("numAnims", static_cast<int32_t>(entries.size()));
    // Names and animations alternate, as the reader takes one name and then one animation per
    // round. Writing all names first would break that.
    for (const auto& [name, animationNode] : entries) {
        node.addValue("name", name);
        node.addChild(animationNode);
    }
}

// The first malformed pair fails the read.
bool readAnimationContext(QxObject& object, QxArchiveReadContext& context)
{
    auto& animations = static_cast<QxAnimationContext&>(object);
    int32_t count = 0;
    if (!context.readValue(count))
        return false;
    // Animations read before a bad pair stay in the context when the read fails.
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!context.readValue(name))
            return false;
        QxRefPtr<QxObject> animation = readObjectOf(context, "anim", "QxEngineAnimation");
        if (!animation)
            return false;
        animations.setAnimation(name, static_cast<QxEngineAnimation*>(animation.get()));
    }
    return true;
}

void writeAnimationStack(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    // The order of the nodes must be the order of the list, because QxAnimationStack::apply
    // composes in list order and another order can give another transform. As with channels, only
    // elements that yield a node are counted.
    std::vector<QxRefPtr<QxArchiveNode>> elements;
    for (const QxRefPtr<QxStackedElement>& element : static_cast<QxAnimationStack&>(object).getElements())
        if (QxRefPtr<QxArchiveNode> elementNode = context.createObjectNode("element", element.get()))
            elements.push_back(elementNode);
    node.addValue("nbElements", static_cast<int32_t>(elements.size()));
    node.addChildren(elements);
}

// Elements are appended as read (no name check, no install: the stack installs them when attached).
bool readAnimationStack(QxObject& object, QxArchiveReadContext& context)
{
    auto& stack = static_cast<QxAnimationStack&>(object);
    int32_t count = 0;
    if (!context.readValue(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        QxRefPtr<QxObject> element = readObjectOf(context, "element", "QxStackedElement");
        if (!element)
            return false;
        // Elements of equal name are all kept and all take part in apply, while findElement sees
        // only the first.
        stack.appendElement(static_cast<QxStackedElement*>(element.get()));
    }
    return true;
}

void writeStackedElement(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    // The name is the part shared by the stacked element classes; the matrix, quaternion and
    // rotate-axis writers below embed it as their super part.
    node.addValue("name", static_cast<QxStackedElement&>(object).getName());
}

bool readStackedElement(QxObject& object, QxArchiveReadContext& context)
{
    std::string name;
    if (!context.readValue(name))
        return false;
    static_cast<QxStackedElement&>(object).setName(name);
    return true;
}

// The stacked elements store a read value straight into their targets; the changed flag and the value
// list stay as the constructor left them.

void writeStackedMatrix(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    // The shared part goes first, because the reader asks for "super" before the matrix.
    node.addSuper("QxStackedElement", object, context);
    node.addValue("matrix", static_cast<QxStackedMatrix&>(object).getTarget()->getMatrix());
}

bool readStackedMatrix(QxObject& object, QxArchiveReadContext& context)
{
    QxMatrix4f matrix;
    // The || stops at the first failure, so the matrix is read only after the super part
    // succeeded, and the target keeps its value unless both did. The name may already have been
    // set by then.
    if (!context.readInto("super", &object) || !context.readValue(matrix))
        return false;
    static_cast<QxStackedMatrix&>(object).getTarget()->setValue(QxMat4AnimationTarget::fromMatrix(matrix));
    return true;
}

void writeStackedQuaternion(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    node.addSuper("QxStackedElement", object, context);
    node.addValue("quaternion", static_cast<QxStackedQuaternion&>(object).getTarget()->getQuaternion());
}

bool readStackedQuaternion(QxObject& object, QxArchiveReadContext& context)
{
    QxQuatf quaternion;
    if (!context.readInto("super", &object) || !context.readValue(quaternion))
        return false;
    // setValue takes a QxAnimationValue, so the quaternion is wrapped with its kind first.
    static_cast<QxStackedQuaternion&>(object).getTarget()->setValue(QxAnimationValue::fromQuat(quaternion));
    return true;
}

void writeStackedRotateAxis(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    auto& element = static_cast<QxStackedRotateAxis&>(object);
    node.addSuper("QxStackedElement", object, context);
    // The axis comes before the angle; the reader depends on this order.
    node.addValue("axis", element.getAxisTarget()->getVector());
    node.addValue("angle", element.getAngleTarget()->getFloat());
}

bool readStackedRotateAxis(QxObject& object, QxArchiveReadContext& context)
{
    auto& element = static_cast<QxStackedRotateAxis&>(object);
    QxVec3f axis;
    float angle = 0.0f;
    if (!context.readInto("super", &object) || !context.readValue(axis))
        return false;
    // Stored before the angle is read: if the angle then fails, the element has the new axis with
    // its old angle.
    element.getAxisTarget()->setValue(QxAnimationValue::fromVec3(axis));
    if (!context.readValue(angle))
        return false;
    element.getAngleTarget()->setValue(QxAnimationValue::fromFloat(angle));
    return true;
}

} // namespace

namespace QxAnimationSerializers {
// The class names must agree with those the readers ask readObjectOf for, such as
// "QxEngineAnimation" in readAnimationContext.
const QxPropertySerializer::Layout mscEngineAnimation{"QxEngineAnimation", 1, &writeEngineAnimation,
                                                      &readEngineAnimation};
const QxPropertySerializer::Layout mscAnimationChannel{"QxAnimationChannel", 1, &writeChannel, &readChannel};
const QxPropertySerializer::Layout mscAnimationContext{"QxAnimationContext", 1, &writeAnimationContext,
                                                       &readAnimationContext};
const QxPropertySerializer::Layout mscAnimationStack{"QxAnimationStack", 1, &writeAnimationStack,
                                                     &readAnimationStack};
// Goes by the name that the three derived writers pass to addSuper, and covers only the element's
// name.
const QxPropertySerializer::Layout mscStackedElement{"QxStackedElement", 1, &writeStackedElement,
                                                     &readStackedElement};
const QxPropertySerializer::Layout mscStackedMatrix{"QxStackedMatrix", 1, &writeStackedMatrix, &readStackedMatrix};
const QxPropertySerializer::Layout mscStackedQuaternion{"QxStackedQuaternion", 1, &writeStackedQuaternion,
                                                        &readStackedQuaternion};
const QxPropertySerializer::Layout mscStackedRotateAxis{"QxStackedRotateAxis", 1, &writeStackedRotateAxis,
                                                        &readStackedRotateAxis};
} // namespace QxAnimationSerializers
