#pragma once

#include "application/loading/QxResourceAccessHolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class QxIResourceAccessor;

// Resource access for a fuzz input: every local path reads as the input's bytes (a bundle whose every file
// holds them, so that what one file names, another file, an include, a shader, reads the input again),
// "internal://" paths as the engine's built-in resources, and HTTP paths not at all. The bytes are
// borrowed for the holder's life. One thread.
class FuzzResourceAccess : public QxResourceAccessHolder
{
public:
    FuzzResourceAccess(const uint8_t* data, size_t size);
    ~FuzzResourceAccess() override;

    QxIResourceAccessor* getAccessor(int kind) override;

private:
    std::unique_ptr<QxIResourceAccessor> mInput;
    std::unique_ptr<QxIResourceAccessor> mInternal;
};
