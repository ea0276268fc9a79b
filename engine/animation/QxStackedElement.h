#pragma once

#include "classes/QxObject.h"

#include <string>

class QxBound;
class QxSpatial;
class QxTransform;

// One named step of an animation stack. Its value is an animation target installed on the stack's node
// under the element's name. The stack composes T := T * E over its elements in list order (so the first
// element is the outermost transform), and lets them grow the node's bound to cover every value their
// animations can reach.
class QxStackedElement : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxStackedElement)

public:
    QxStackedElement() = default;
    QxStackedElement(const QxStackedElement& other) = default;

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

    // T := T * E, E this element's elementary transform.
    virtual void applyToTransform(QxTransform& transform) const = 0;
    virtual void applyToBound(QxBound& bound) const = 0;
    // Same class and name, with a copy of the value (not shared).
    virtual QxStackedElement* clone() const = 0;
    virtual void install(QxSpatial* spatial) = 0;
    virtual void uninstall(QxSpatial* spatial) = 0;
    virtual bool isChanged() const = 0;
    virtual void clearChanged() = 0;

private:
    std::string mName;
};
