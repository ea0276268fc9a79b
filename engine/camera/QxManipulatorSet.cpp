#include "camera/QxManipulatorSet.h"

#include "camera/QxManipulator.h"
#include "scene/QxSceneHost.h"

#include <cassert>

QxManipulatorSet::QxManipulatorSet() = default;

QxManipulatorSet::~QxManipulatorSet() = default;

void QxManipulatorSet::setCurrentManipulator(unsigned index)
{
    if (index >= mscSlotCount || index == mCurrentIndex)
        return;
    // A custom manipulator that is current stays active: whoever set it hands over by itself.
    if (mCurrentIndex < mscSlotCount && mSlots[mCurrentIndex])
        mSlots[mCurrentIndex]->deactivate();
    mCurrentIndex = index;
    mCurrent = mSlots[index].get();
    if (mCurrent)
        mCurrent->activate();
}

void QxManipulatorSet::setCustomManipulator(QxManipulator* manipulator)
{
    assert(manipulator);
    if (mCurrent)
        mCurrent->deactivate();
    mCurrentIndex = mscCustomIndex;
    mCurrent = manipulator;
    mCurrent->activate();
}

bool QxManipulatorSet::selectManipulator(const std::string& name)
{
    return mNames && mNames->selectManipulator(name);
}

std::string QxManipulatorSet::getCurrentManipulatorName()
{
    return mNames ? mNames->getCurrentManipulatorName() : std::string();
}

QxManipulator* QxManipulatorSet::getManipulator(const std::string& name) const
{
    return mNames ? mNames->getManipulator(name) : nullptr;
}

QxManipulator* QxManipulatorSet::getManipulator(unsigned index) const
{
    return index < mscSlotCount ? mSlots[index].get() : nullptr;
}

void QxManipulatorSet::setManipulator(unsigned index, QxManipulator* manipulator)
{
    // Taking the slot's own manipulator again would delete it while the slot still holds it.
    if (index < mscSlotCount && manipulator && manipulator == mSlots[index].get())
        return;
    std::unique_ptr<QxManipulator> owned(manipulator);
    if (index >= mscSlotCount)
        return;
    // The slot's manipulator may be current as the custom one (a flight hands back to the manipulator it
    // left): it goes all the same, so its replacement takes over as the slot's.
    const bool current = index == mCurrentIndex || (mCurrent && mCurrent == mSlots[index].get());
    if (current && mCurrent)
        mCurrent->deactivate();
    mSlots[index] = std::move(owned);
    if (current) {
        mCurrentIndex = index;
        mCurrent = mSlots[index].get();
        if (mCurrent)
            mCurrent->activate();
    }
}

bool QxManipulatorSet::handleEvent(QxInputEvent* event)
{
    return mCurrent ? mCurrent->handleEvent(event) : false;
}

void QxManipulatorSet::notify(unsigned code, QxEngine::QxSceneHost* viewer)
{
    if (code != QxEngine::QxSceneHost::eDatasetLoaded)
        return;
    for (const std::unique_ptr<QxManipulator>& manipulator : mSlots)
        if (manipulator)
            manipulator->configure(viewer);
}
