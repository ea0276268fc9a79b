#pragma once
#include "sdk/search/ZQRLocatePlaceItem.h"

namespace platform {
class View;
}

// Styles the search screen's rows for whoever asked for the search (the route set-up styles its own). Called
// on the main thread for every row about to be shown, after the screen's own colouring.
class ZQRLocatePlaceStyler
{
public:
    virtual ~ZQRLocatePlaceStyler() = default;

    virtual void styleView(platform::View& rowView, const ZQRLocatePlaceItem& item) = 0;
};
