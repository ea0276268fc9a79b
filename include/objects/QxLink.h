#pragma once

#include "foundation/QxReferenced.h"

namespace Qx3DModule {

class QxLinkPrivate;

// The application's handle on a link made by the instance factory from a QxLinkDescriptor: a band between
// two positions that always faces the camera. It is not a geometry: it lives in no layer and cannot be
// picked; it can only be shown and hidden. Its band is a QxLinkPrivate, which the handle owns and to which
// it forwards; a handle without one does nothing. Destroying the handle takes the band out of the scene.
// Main thread only.
class QxLink : public QxEngine::QxReferenced
{
public:
    // Takes ownership of the band.
    explicit QxLink(QxLinkPrivate* link);
    QxLink(const QxLink&) = delete;
    QxLink& operator=(const QxLink&) = delete;
    ~QxLink() override;

    // A link is visible from the start.
    void setVisible(bool visible);

    QxLinkPrivate* getLinkPrivate() const { return mPrivate; }

private:
    QxLinkPrivate* mPrivate;
};

} // namespace Qx3DModule
