#pragma once

#include "foundation/QxReferenced.h"

namespace Qx3DModule {

// Describes one marker of a point: an icon or a text. Placed in a point descriptor's markers or passed to
// a point's insertMarker; read when the marker is built.
class QxMarkerDescriptor : public QxEngine::QxReferenced
{
public:
    enum Type
    {
        eText = 0,
        eIcon = 1
    };

    // A point refuses a marker descriptor of any other type.
    virtual int getType() const = 0;
};

} // namespace Qx3DModule
