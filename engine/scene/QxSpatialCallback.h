#pragma once

#include "foundation/QxRefCounted.h"
#include "scene/QxSpatial.h"

class QxNodeVisitor;
class QxUpdateVisitor;

// A callback run by the renderer's passes on the node it is registered with: the update pass calls
// notifyUpdate for update callbacks, the bound pass notifyUpdateBound for update-bound callbacks.
class QxSpatialCallback : public QxRefCounted
{
public:
    virtual void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) = 0;
    virtual void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) = 0;
};
