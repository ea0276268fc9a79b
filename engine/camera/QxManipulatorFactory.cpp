#include "camera/QxManipulatorFactory.h"

#include "camera/QxIManipulatorManager.h"
#include "camera/QxManipulator.h"

bool QxManipulatorFactory::select(const std::string& name)
{
    if (mManipulators) {
        for (unsigned index = 0; index < QxEngine::QxIManipulatorManager::mscSlotCount; ++index) {
            QxManipulator* manipulator = mManipulators->getManipulator(index);
            if (manipulator && manipulator->getName() == name) {
                mManipulators->setCurrentManipulator(index);
                return true;
            }
        }
    }
    if (mReportError)
        mReportError(mscUnknownManipulatorError);
    return false;
}
