#pragma once
#include "framework/ZQRPlaceOrientation.h"

// The icon lies flat with a fixed heading. The heading is the one field of the place values that may change.
class ZQRPlaceOrientationFixed : public ZQRPlaceOrientation
{
public:
    // Degrees.
    explicit ZQRPlaceOrientationFixed(float heading) : mHeading(heading) {}

    float getHeading() const { return mHeading; }
    void setHeading(float heading) { mHeading = heading; }

private:
    float mHeading;
};
