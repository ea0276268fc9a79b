/*
 * Maps filter names to counted references, so a registered filter stays alive until its name is
 * registered again or the registry goes.
 */
#include "archive/QxArchiveFilterRegistry.h"

#include "archive/QxArchiveFilter.h"

// Defined here because the header only declares QxArchiveFilter, and destroying the map needs the
// complete type.
QxArchiveFilterRegistry::QxArchiveFilterRegistry() = default;
QxArchiveFilterRegistry::~QxArchiveFilterRegistry() = default;

void QxArchiveFilterRegistry::registerFilter(const std::string& name, QxArchiveFilter* filter)
{
    mFilters[name] = filter;
}

QxArchiveFilter* QxArchiveFilterRegistry::getFilter(const std::string& name) const
{
    auto found = mFilters.find(name);
    return found == mFilters.end() ? nullptr : found->second.get();
}
