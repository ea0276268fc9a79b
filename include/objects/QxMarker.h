#pragma once

#include "foundation/QxReferenced.h"

class QxNodeOwner;

namespace Qx3DModule {

class QxIconMarker;
class QxTextMarker;

// The application's handle on one marker of a point (an icon or a text), as the point's marker list gives it
// out. It owns the marker's implementation, whose destruction takes the marker's node out of the scene at
// the next frame. Made empty; the point's marker insertion gives it its implementation, and a handle without
// one must not be used. Main thread only.
class QxMarker : public QxEngine::QxReferenced
{
public:
    QxMarker() = default;
    QxMarker(const QxMarker&) = delete;
    QxMarker& operator=(const QxMarker&) = delete;
    ~QxMarker() override;

    virtual QxIconMarker* asIconMarker() { return nullptr; }
    virtual QxTextMarker* asTextMarker() { return nullptr; }

    // Takes ownership; a previous implementation is deleted first.
    void setPrivate(QxNodeOwner* implementation);
    QxNodeOwner* getPrivate() const { return mPrivate; }

private:
    QxNodeOwner* mPrivate = nullptr;
};

} // namespace Qx3DModule
