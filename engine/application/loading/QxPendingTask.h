#pragma once

#include "foundation/QxRefCounted.h"

// Work handed to the viewer to run on the main thread before the next frame (QxViewer::postTask), such as a
// structural change of the scene that must not happen during a traversal.
class QxPendingTask : public QxRefCounted
{
public:
    virtual void run() = 0;
};
