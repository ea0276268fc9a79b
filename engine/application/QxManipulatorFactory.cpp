/*
 * Gives names to the slots of the engine's manipulator set. The constructor finds the set through
 * the application's engine context, fills the slots and then registers itself with the set; the
 * destructor withdraws that registration. Lookups by name go through the name-to-slot map first,
 * while lookups by index go straight to the set. Without a set the map stays empty and the calls
 * do nothing or return an empty result.
 */
#include "application/QxManipulatorFactory.h"

#include "application/QxEngineImpl.h"
#include "application/QxIApplication.h"
#include "application/QxIEngineContext.h"
#include "manipulators/Qx2DManipulator.h"
#include "manipulators/QxAnimationManipulator.h"
#include "manipulators/QxDragManipulator.h"
#include "manipulators/QxFirstPersonManipulator.h"
#include "manipulators/QxManipulatorSet.h"
#include "manipulators/QxSimpleGestureManipulator.h"
#include "manipulators/QxSimpleTrackballManipulator.h"

QxManipulatorFactory::QxManipulatorFactory(QxApplication::QxIApplication* application) : mApplication(application)
{
    mSlots.max_load_factor(1.0f);
    QxEngine::QxIEngineContext* context = application ? application->getEngineContext() : nullptr;
    mSet = context ? dynamic_cast<QxManipulatorSet*>(context->getManipulatorManager()) : nullptr;
    if (!mSet)
        return;
    add("Old2D", 0, new Qx2DManipulator(application));
    add("2D", 2, new QxDragManipulator(application));
    add("3D", 1, new QxFirstPersonManipulator(application));
    add("animation", mscAnimationSlot, new QxAnimationManipulator(application));
    add("simpleGesture", 6, new QxSimpleGestureManipulator(application));
    add("simpleTrackball", 5, new QxSimpleTrackballManipulator(application));
    // Registered last, so that the set gets a factory whose names are all in place.
    mSet->setNamedManipulators(this);
}

// The set holds a plain pointer to this object, which must not outlive it.
QxManipulatorFactory::~QxManipulatorFactory()
{
    if (mSet)
        mSet->setNamedManipulators(nullptr);
}

// Needs a non-null mSet, which the constructor checks before the first call. A repeated name would
// take the new slot.
void QxManipulatorFactory::add(const char* name, unsigned slot, QxManipulator* manipulator)
{
    mSlots[name] = slot;
    mSet->setManipulator(slot, manipulator);
}

// "3D", for example, makes slot 1 current. An unknown name leaves the current manipulator as it is
// and reports the error to the engine, if there is one.
bool QxManipulatorFactory::selectManipulator(const std::string& name)
{
    const auto found = mSlots.find(name);
    if (found != mSlots.end() && mSet) {
        mSet->setCurrentManipulator(found->second);
        return true;
    }
    // The application selects its first manipulator before its engine exists: nobody to tell then.
    auto* engine = mApplication ? dynamic_cast<QxEngine::QxEngineImpl*>(mApplication->getEngine()) : nullptr;
    if (engine)
        engine->setLastError(mscUnknownManipulatorError);
    return false;
}

std::string QxManipulatorFactory::getCurrentManipulatorName()
{
    if (!mSet)
        return {};
    // The map is keyed by name, so the slot is searched for linearly; a current slot that was
    // never named gives an empty string.
    const unsigned current = mSet->getCurrentIndex();
    for (const auto& [name, slot] : mSlots)
        if (slot == current)
            return name;
    return {};
}

QxManipulator* QxManipulatorFactory::getManipulator(const std::string& name) const
{
    const auto found = mSlots.find(name);
    return found != mSlots.end() && mSet ? mSet->getManipulator(found->second) : nullptr;
}

QxManipulator* QxManipulatorFactory::getManipulator(unsigned index) const
{
    return mSet ? mSet->getManipulator(index) : nullptr;
}

QxManipulator* QxManipulatorFactory::getCurrentManipulator()
{
    return mSet ? mSet->getCurrentManipulator() : nullptr;
}

void QxManipulatorFactory::setCurrentManipulator(unsigned index)
{
    if (mSet)
        mSet->setCurrentManipulator(index);
}
