#pragma once
#include "framework/ZQRPlaceOrientation.h"

// The icon lies flat in the ground plane.
class ZQRPlaceOrientationFlat : public ZQRPlaceOrientation
{
};
