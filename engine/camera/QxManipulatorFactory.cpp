/*
 * Selects a manipulator in two rounds, first by the fixed slot names and then by the names the
 * manipulators report, so a fixed name wins.
 */
#include "camera/QxManipulatorFactory.h"

#include "camera/QxIManipulatorManager.h"
#include "camera/QxManipulator.h"

namespace {

struct SlotName
{
    const char* mName;
    unsigned mSlot;
};

const SlotName mscSlotNames[] = {{"animation", QxManipulatorFactory::mscAnimationSlot}};

} // namespace

bool QxManipulatorFactory::select(const std::string& name)
{
    if (mManipulators) {
        for (const SlotName& slot : mscSlotNames) {
            // A matching name whose slot is empty does not fail yet: the second round may still
            // find a manipulator that reports this name.
            if (name == slot.mName && mManipulators->getManipulator(slot.mSlot)) {
                mManipulators->setCurrentManipulator(slot.mSlot);
                return true;
            }
        }
        for (unsigned index = 0; index < QxEngine::QxIManipulatorManager::mscSlotCount; ++index) {
            QxManipulator* manipulator = mManipulators->getManipulator(index);
            if (manipulator && manipulator->getName() == name) {
                mManipulators->setCurrentManipulator(index);
                return true;
            }
        }
    }
    // Calling an empty std::function would throw, hence the test.
    if (mReportError)
        mReportError(mscUnknownManipulatorError);
    return false;
}
