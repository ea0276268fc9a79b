#pragma once

#include "foundation/QxColor.h"

namespace QxMapModule {

// The colour a host gives a place: `mColor` for its shapes, and for raised shapes (rooms with walls) also
// `mGroundColor` for the vertices at their foot, so that walls shade from one to the other. Components are
// meant to lie in 0..1; values outside are clamped where they are turned into vertex bytes. Both colours
// are opaque black until set.
class QxPlaceColorDescriptor
{
public:
    QxPlaceColorDescriptor() = default;
    QxPlaceColorDescriptor(const QxPlaceColorDescriptor&) = default;
    QxPlaceColorDescriptor& operator=(const QxPlaceColorDescriptor&) = default;
    virtual ~QxPlaceColorDescriptor() = default;

    QxEngine::QxColor mGroundColor;
    QxEngine::QxColor mColor;
};

} // namespace QxMapModule
