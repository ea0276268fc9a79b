/*
 * Stores creators by class name and calls them on demand; registering a null creator leaves any
 * earlier one in place.
 */
#include "classes/QxObjectCreatorMap.h"

void QxObjectCreatorMap::registerCreator(const std::string& className, QxObjectCreator creator)
{
    if (creator)
        mCreators[className] = creator;
}

QxObject* QxObjectCreatorMap::create(const std::string& className) const
{
    auto found = mCreators.find(className);
    return found == mCreators.end() ? nullptr : found->second();
}
