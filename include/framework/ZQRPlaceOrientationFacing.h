#pragma once
#include "framework/ZQRPlaceOrientation.h"

// The icon turns to face the camera.
class ZQRPlaceOrientationFacing : public ZQRPlaceOrientation
{
};
