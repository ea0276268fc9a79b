/*
 * Archives stacked translate and scale elements through one pair of templates, since both hold a
 * single vector in their animation target. The base class part comes first, then the vector, and
 * the layouts at the end tie each class name to its functions.
 */
#include "animation/QxStackedScale.h"
#include "animation/QxStackedTranslate.h"
#include "animation/QxVec3AnimationTarget.h"
#include "scene/QxSceneSerializers.h"
#include "serializers/QxArchiveReadContext.h"

// The value read goes straight into the target: the changed flag and the value list stay as the
// constructor left them.

namespace {

template <class Element>
void writeElement(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context, const char* key)
{
    node.addSuper("QxStackedElement", object, context);
    // The key is used on writing alone: readElement takes the value by its place after "super", so
    // this order must match.
    node.addValue(key, static_cast<Element&>(object).getTarget()->getVector());
}

template <class Element> bool readElement(QxObject& object, QxArchiveReadContext& context)
{
    QxVec3f value;
    // A failed base part stops the read before the vector, and the target is left untouched.
    if (!context.readInto("super", &object) || !context.readValue(value))
        return false;
    static_cast<Element&>(object).getTarget()->setValue(QxAnimationValue::fromVec3(value));
    return true;
}

// Supplies the key, which the layout's function signature has no room for; readElement needs none
// and is registered directly.
void writeTranslate(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    writeElement<QxStackedTranslate>(object, node, context, "translate");
}

void writeScale(QxObject& object, QxPropertySerializer& node, QxArchiveWriteContext& context)
{
    writeElement<QxStackedScale>(object, node, context, "scale");
}

} // namespace

namespace QxSceneSerializers {
const QxPropertySerializer::Layout mscStackedTranslate{"QxStackedTranslate", 1, &writeTranslate,
                                                       &readElement<QxStackedTranslate>};
const QxPropertySerializer::Layout mscStackedScale{"QxStackedScale", 1, &writeScale, &readElement<QxStackedScale>};
} // namespace QxSceneSerializers
