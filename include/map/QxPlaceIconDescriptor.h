#pragma once

#include "foundation/QxReferenced.h"

namespace QxEngine {
class QxITexture;
}

namespace QxMapModule {

// The icon a host gives a place's label: the image (none until set) and its scale, which sizes both the
// icon and the label's text.
class QxPlaceIconDescriptor
{
public:
    QxPlaceIconDescriptor();
    QxPlaceIconDescriptor(const QxPlaceIconDescriptor& other);
    QxPlaceIconDescriptor& operator=(const QxPlaceIconDescriptor& other);
    virtual ~QxPlaceIconDescriptor();

    double mScale = 1.0;
    QxEngine::QxRefPtr<QxEngine::QxITexture> mImage;
};

} // namespace QxMapModule
