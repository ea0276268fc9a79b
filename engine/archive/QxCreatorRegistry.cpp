/*
 * Maps class names to object creators and runs them on demand, answering null for an unknown name
 * or an empty creator.
 */
#include "archive/QxCreatorRegistry.h"

#include "archive/QxObject.h"

void QxCreatorRegistry::registerCreator(const std::string& className, QxObjectCreator creator)
{
    mCreators[className] = std::move(creator);
}

QxRefPtr<QxObject> QxCreatorRegistry::create(const std::string& className) const
{
    auto found = mCreators.find(className);
    if (found == mCreators.end() || !found->second)
        return nullptr;
    return QxRefPtr<QxObject>(found->second());
}
