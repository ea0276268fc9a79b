#pragma once

#include "scene/QxNode.h"

#include <vector>

// A group whose children are each switched on or off, one value per child index. Only the children that
// are on count for the switch's bounds and for visitors that traverse active children.
class QxSwitch : public QxNode
{
    QX_DECLARE_CLASS_TYPE(QxSwitch)

public:
    QxSwitch();
    QxSwitch(const QxSwitch& other);

    QxSpatial* clone() const override;
    QxSwitch* asSwitch() override { return this; }
    // Rebuilds the local bound from the children that are on, then the world bound from it.
    void updateWorldBound() override;
    // A switch's update bound is its world bound.
    void computeUpdateBound() override;
    void accept(QxNodeVisitor& visitor) override;

    // New children take getNewChildValue(); values stay aligned with the children through every
    // structural change.
    int addChild(QxSpatial* child) override;
    int addChild(QxSpatial* child, bool value);
    bool insertChild(QxSpatial* child, int index) override;
    int removeChild(QxSpatial* child) override;
    QxRefPtr<QxSpatial> removeChildAt(int index) override;

    // `index` is below the number of values.
    void setValue(unsigned index, bool on);
    bool getValue(unsigned index) const;
    void setValues(const std::vector<bool>& values);
    const std::vector<bool>& getValues() const { return mValues; }
    bool getNewChildValue() const { return mNewChildValue; }
    void setNewChildValue(bool value) { mNewChildValue = value; }

    // All children for a visitor in all-children mode, otherwise the ones that are on.
    void collectChildren(QxNodeVisitor& visitor, std::vector<QxSpatial*>& list) override;
    bool enter(QxNodeVisitor& visitor) override;
    void leave(QxNodeVisitor& visitor) override;

private:
    void markValuesChanged();

    std::vector<bool> mValues;
    bool mNewChildValue = true;
};
