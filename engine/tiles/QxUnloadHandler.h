#pragma once

#include "foundation/QxRefCounted.h"

class QxSpatial;

// Told on the main thread when a paged level of detail lets a loaded child go, before the child's subtree
// is taken apart, so that what the content holds elsewhere (textures) can be released.
class QxUnloadHandler : public QxRefCounted
{
public:
    QxUnloadHandler() : QxRefCounted(true) {}

    virtual void unload(QxSpatial& child) = 0;
};
