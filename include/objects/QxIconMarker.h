#pragma once

#include "foundation/QxColor.h"
#include "objects/QxMarker.h"

class QxIconMarkerVisual;

namespace QxEngine {
class QxITexture;
}

namespace Qx3DModule {

// An icon marker; its implementation is a QxIconMarkerVisual, to which every operation forwards.
class QxIconMarker : public QxMarker
{
public:
    QxIconMarker* asIconMarker() override { return this; }

    const QxEngine::QxRefPtr<QxEngine::QxITexture>& getIcon() const;
    // True when the icon was applied (see QxIconMarkerVisual::setIcon).
    bool setIcon(const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon);
    float getScale() const;
    void setScale(float scale);
    // The colour the icon is drawn with.
    QxEngine::QxColor getColor() const;
    void setColor(const QxEngine::QxColor& color);

    QxIconMarkerVisual* getVisual() const;
};

} // namespace Qx3DModule
