#pragma once
#include "platform/views/View.h"

// A view that holds controls but takes no touch of its own: a point counts as inside only when one of its
// direct subviews that is shown (not hidden, alpha above 0) and takes touches has it inside. Everywhere
// else a touch goes to what lies below. Main thread only.
class ZQRPassThroughView : public platform::View
{
public:
    using platform::View::View;

    bool pointInside(const platform::Point& point) const override;
    const char* getClassName() const override { return "ZQRPassThroughView"; }
};
