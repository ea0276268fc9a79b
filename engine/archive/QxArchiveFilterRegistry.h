#pragma once

#include "foundation/QxRefPtr.h"

#include <string>
#include <unordered_map>

class QxArchiveFilter;

// The stream filters by the names archive headers use. Filled once at set-up and only read afterwards.
class QxArchiveFilterRegistry
{
public:
    QxArchiveFilterRegistry();
    ~QxArchiveFilterRegistry();

    // Replaces a filter of the same name.
    void registerFilter(const std::string& name, QxArchiveFilter* filter);
    QxArchiveFilter* getFilter(const std::string& name) const;

private:
    std::unordered_map<std::string, QxRefPtr<QxArchiveFilter>> mFilters;
};
