#pragma once

#include "application/loading/QxIResourceAccessor.h"

// Reads the engine's built-in "internal://" resources (shaders, technique files), which are compiled into the
// engine. A loaded buffer points at the constant bytes without owning or copying them: they live as long as
// the process, and are read-only (writing through the buffer faults). Keeps no state; cancel() does nothing.
class QxInternalResourceAccessor : public QxIResourceAccessor
{
public:
    QxInternalResourceAccessor();

    // The whole resource named by its full name ("internal://sky.frag"); eLoadFailed for any other name.
    int load(const std::string& path, QxDataBuffer& buffer) override;
    // Only the whole resource (offset and length -1) is served: any other range fails, the buffer untouched.
    int load(const std::string& path, int offset, int length, QxDataBuffer& buffer) override;
    bool exists(const std::string& path) override;
    void cancel() override {}
};
