#include "camera/QxManipulatorFactory.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "camera/QxManipulator.h"
#include "camera/QxManipulatorSet.h"

bool QxManipulatorFactory::select(const std::string& name)
{
    auto* application = dynamic_cast<QxApplication::QxApplicationImpl*>(mApplication);
    QxEngine::QxEngineContextImpl* context = application ? application->getEngineContext() : nullptr;
    if (context) {
        QxManipulatorSet& set = context->getManipulatorSet();
        for (unsigned index = 0; index < QxManipulatorSet::mscSlotCount; ++index) {
            QxManipulator* manipulator = set.getManipulator(index);
            if (manipulator && manipulator->getName() == name) {
                set.setCurrentManipulator(index);
                return true;
            }
        }
    }
    // Before the engine object exists (the application selects its first manipulator before making it)
    // there is nobody to tell.
    if (QxEngine::QxEngineImpl* engine = application ? application->getEngineImpl() : nullptr)
        engine->setLastError(mscUnknownManipulatorError);
    return false;
}
