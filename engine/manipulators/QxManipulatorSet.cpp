#include "manipulators/QxManipulatorSet.h"

#include "hosts/QxSceneHost.h"
#include "manipulators/QxInterpolationManipulator.h"
#include "manipulators/QxManipulator.h"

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
    unsigned heldBy = mscNoIndex;
    for (unsigned slot = 0; manipulator && slot < mscSlotCount; ++slot)
        if (mSlots[slot].get() == manipulator)
            heldBy = slot;
    // Taking the slot's own manipulator again would delete it while the slot still holds it.
    if (heldBy == index)
        return;
    if (index >= mscSlotCount) {
        // One that another slot owns stays there: deleting it would leave that slot holding nothing.
        if (heldBy == mscNoIndex)
            delete manipulator;
        return;
    }
    // A manipulator another slot owns moves here, so that one slot owns it and it is deleted once; when it
    // was current as that slot's, it stays current (and active) as this one's.
    bool movedCurrent = false;
    if (heldBy != mscNoIndex) {
        (void)mSlots[heldBy].release();
        movedCurrent = heldBy == mCurrentIndex;
    }
    std::unique_ptr<QxManipulator> owned(manipulator);
    QxManipulator* old = mSlots[index].get();
    // A flight flies back to the manipulator it left: when that one goes, the flight hands over to its
    // replacement instead of activating a deleted one.
    for (const std::unique_ptr<QxManipulator>& slot : mSlots)
        if (auto* flight = dynamic_cast<QxInterpolationManipulator*>(slot.get()))
            if (old && flight->getNextManipulator() == old)
                flight->setNextManipulator(manipulator);
    // The slot's manipulator may be current as the custom one (a flight hands back to the manipulator it
    // left): it goes all the same, so its replacement takes over as the slot's.
    const bool current = index == mCurrentIndex || (mCurrent && mCurrent == old);
    if (current && mCurrent)
        mCurrent->deactivate();
    mSlots[index] = std::move(owned);
    if (current) {
        mCurrentIndex = index;
        mCurrent = mSlots[index].get();
        if (mCurrent)
            mCurrent->activate();
    } else if (movedCurrent) {
        mCurrentIndex = index;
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
