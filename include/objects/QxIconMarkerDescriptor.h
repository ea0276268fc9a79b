#pragma once

#include "foundation/QxColor.h"
#include "objects/QxMarkerDescriptor.h"

namespace QxEngine {
class QxITexture;
}

namespace Qx3DModule {

// An icon marker: the texture drawn, its scale (given to the icon's longer side; the shorter keeps the
// icon's proportions) and the colour it is tinted with.
class QxIconMarkerDescriptor : public QxMarkerDescriptor
{
public:
    // No icon, scale 1, white.
    static QxEngine::QxRefPtr<QxIconMarkerDescriptor> create();
    ~QxIconMarkerDescriptor() override;

    int getType() const override { return eIcon; }

    QxEngine::QxRefPtr<QxEngine::QxITexture> mIcon;
    float mScale = 1.0f;
    QxEngine::QxColor mColor{1.0f, 1.0f, 1.0f, 1.0f};

protected:
    QxIconMarkerDescriptor();
};

} // namespace Qx3DModule
