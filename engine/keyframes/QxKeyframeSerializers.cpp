/*
 * Writes keyframe containers, keyframes and cubic-Bezier values to archive nodes and reads them
 * back, through pairs of functions gathered in layout tables. Each writer has a reader that takes
 * the same fields in the same order; the value reads pass no name, so a change on one side needs
 * the same change on the other. Containers and Bezier keyframes reach their nested objects through
 * the archive contexts, while the part that keyframe kinds share is called directly. A reader
 * returns false at the first field that fails and keeps what it has already stored.
 */
#include "animation/QxAnimationSerializers.h"
#include "keyframes/QxFloatCubicBezierKeyframeContainer.h"
#include "keyframes/QxFloatKeyframeContainer.h"
#include "keyframes/QxQuatKeyframeContainer.h"
#include "keyframes/QxVec2CubicBezierKeyframeContainer.h"
#include "keyframes/QxVec2KeyframeContainer.h"
#include "keyframes/QxVec3CubicBezierKeyframeContainer.h"
#include "keyframes/QxVec3KeyframeContainer.h"
#include "keyframes/QxVec4CubicBezierKeyframeContainer.h"
#include "keyframes/QxVec4KeyframeContainer.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"

#include <vector>

// The keyframe family: containers write their keyframes as shared objects (a keyframe in two containers is
// written once); keyframes write "time" through the flattened QxKeyframe part, then their value; a
// cubic-Bezier keyframe's value is an object of its own. Value types follow the element type: Float,
// Vector2, Vector3, Color (four floats) and Quaternion.

namespace {

// The keyframe writers below call this before adding their value, which puts "time" first in each
// of them.
void writeKeyframe(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    node.addValue("time", static_cast<QxKeyframe&>(object).getTime());
}

// The time is set only once it has been read; on failure the object keeps the one it had.
bool readKeyframe(QxObject& object, QxArchiveReadContext& context)
{
    float time = 0.0f;
    if (!context.readValue(time))
        return false;
    static_cast<QxKeyframe&>(object).setTime(time);
    return true;
}

// Stands for the container base, which adds no fields. writeContainer calls it where the keyframe
// writers call writeKeyframe, so a field added here would come before the count.
void writeNothing(QxObject&, QxPropertySerializer&, QxArchiveWriteContext&) {}

// Consumes nothing, so the next value readContainer takes is the count.
bool readNothing(QxObject&, QxArchiveReadContext&)
{
    return true;
}

template <class Container>
void writeContainer(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    writeNothing(object, node, context);
    // Null entries have no node and are left out of the count.
    std::vector<QxRefPtr<QxArchiveNode>> keyframes;
    for (const auto& keyframe : static_cast<Container&>(object).getKeyframes())
        if (QxRefPtr<QxArchiveNode> keyframeNode = context.createObjectNode("keyframe", keyframe.get()))
            keyframes.push_back(keyframeNode);
    // Counts the nodes made, not the list entries, because readContainer asks for this many
    // objects: a list of three with one null entry writes 2 and two children.
    node.addValue("nbKeyframes", static_cast<int32_t>(keyframes.size()));
    node.addChildren(keyframes);
}

// Keyframes are appended in archive order; a missing one or one of another class ends the read with
// false, the keyframes before it staying in the list.
template <class Container> bool readContainer(QxObject& object, QxArchiveReadContext& context)
{
    using Keyframe = typename Container::KeyframeType;
    auto& container = static_cast<Container&>(object);
    int32_t count = 0;
    if (!readNothing(object, context) || !context.readValue(count))
        return false;
    // A count of zero or below reads no keyframes and still succeeds, leaving the list as it was.
    for (int32_t i = 0; i < count; ++i) {
        QxRefPtr<QxObject> keyframe = context.readObject("keyframe", true);
        // The class test has to come before the downcast below, which checks nothing itself.
        if (!isKindOf(keyframe.get(), Keyframe::classType()->mName))
            return false;
        container.append(static_cast<Keyframe*>(keyframe.get()));
    }
    return true;
}

template <class Keyframe>
void writeTypedKeyframe(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    writeKeyframe(object, node, context);
    node.addValue("value", static_cast<Keyframe&>(object).getValue());
}

// The time is stored before the value is read: when the value fails, the object has its new time
// but still its old value.
template <class Keyframe> bool readTypedKeyframe(QxObject& object, QxArchiveReadContext& context)
{
    typename Keyframe::ValueType value{};
    if (!readKeyframe(object, context) || !context.readValue(value))
        return false;
    static_cast<Keyframe&>(object).setValue(value);
    return true;
}

template <class Keyframe>
void writeBezierKeyframe(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    writeKeyframe(object, node, context);
    node.addObject("value", &static_cast<Keyframe&>(object).getBezier(), context);
}

// The value read is copied into the keyframe's own Bezier, which is never shared.
template <class Keyframe> bool readBezierKeyframe(QxObject& object, QxArchiveReadContext& context)
{
    using Bezier = typename Keyframe::BezierType;
    if (!readKeyframe(object, context))
        return false;
    QxRefPtr<QxObject> value = context.readObject("value", true);
    if (!isKindOf(value.get(), Bezier::classType()->mName))
        return false;
    // All three values have to be copied, since this object is not the one the keyframe keeps: a
    // control value left out would stay as it was and change the curve of the segment that starts
    // here.
    const auto& read = static_cast<const Bezier&>(*value);
    Bezier& bezier = static_cast<Keyframe&>(object).getBezier();
    bezier.setValue(read.getValue());
    bezier.setIn(read.getIn());
    bezier.setOut(read.getOut());
    return true;
}

// All three fields have one type, so swapping "in" and "out" here but not in readBezier would
// raise no error and exchange the control values.
template <class Bezier> void writeBezier(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext&)
{
    auto& bezier = static_cast<Bezier&>(object);
    node.addValue("value", bezier.getValue());
    node.addValue("in", bezier.getIn());
    node.addValue("out", bezier.getOut());
}

// One local serves all three reads, so each result is stored before the next read overwrites it. A
// failure at the second read leaves the new value beside the old control values.
template <class Bezier> bool readBezier(QxObject& object, QxArchiveReadContext& context)
{
    auto& bezier = static_cast<Bezier&>(object);
    typename Bezier::ValueType value{};
    if (!context.readValue(value))
        return false;
    bezier.setValue(value);
    if (!context.readValue(value))
        return false;
    bezier.setIn(value);
    if (!context.readValue(value))
        return false;
    bezier.setOut(value);
    return true;
}

} // namespace

// Builds a table entry from a class and the suffix of a function pair: QxFloatKeyframe with
// TypedKeyframe gives the name "QxFloatKeyframe" and writeTypedKeyframe and readTypedKeyframe
// instantiated for that class. Kind must therefore name a template pair above, and Class must
// offer what that pair uses, such as KeyframeType for Container.
#define QX_FAMILY_LAYOUT(Class, Kind)                                                                             \
    {                                                                                                             \
#Class, 1, &write##Kind < Class>, &read##Kind < Class>, true                                              \
    }

namespace QxAnimationSerializers {
const QxPropertySerializer::Layout mscKeyframe{"QxKeyframe", 1, &writeKeyframe, &readKeyframe};
const QxPropertySerializer::Layout mscKeyframeContainer{"QxKeyframeContainer", 1, &writeNothing, &readNothing};
// The bound is declared elsewhere and has to change together with this list: more entries than
// mscKeyframeFamilySize do not compile.
const QxPropertySerializer::Layout mscKeyframeFamily[mscKeyframeFamilySize] = {
    QX_FAMILY_LAYOUT(QxFloatKeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxVec2KeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxVec3KeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxVec4KeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxQuatKeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxFloatCubicBezierKeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxVec2CubicBezierKeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxVec3CubicBezierKeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxVec4CubicBezierKeyframeContainer, Container),
    QX_FAMILY_LAYOUT(QxFloatKeyframe, TypedKeyframe),
    QX_FAMILY_LAYOUT(QxVec2Keyframe, TypedKeyframe),
    QX_FAMILY_LAYOUT(QxVec3Keyframe, TypedKeyframe),
    QX_FAMILY_LAYOUT(QxVec4Keyframe, TypedKeyframe),
    QX_FAMILY_LAYOUT(QxQuatKeyframe, TypedKeyframe),
    QX_FAMILY_LAYOUT(QxFloatCubicBezierKeyframe, BezierKeyframe),
    QX_FAMILY_LAYOUT(QxVec2CubicBezierKeyframe, BezierKeyframe),
    QX_FAMILY_LAYOUT(QxVec3CubicBezierKeyframe, BezierKeyframe),
    QX_FAMILY_LAYOUT(QxVec4CubicBezierKeyframe, BezierKeyframe),
    QX_FAMILY_LAYOUT(QxFloatCubicBezier, Bezier),
    QX_FAMILY_LAYOUT(QxVec2CubicBezier, Bezier),
    QX_FAMILY_LAYOUT(QxVec3CubicBezier, Bezier),
    QX_FAMILY_LAYOUT(QxVec4CubicBezier, Bezier),
};
} // namespace QxAnimationSerializers

#undef QX_FAMILY_LAYOUT
