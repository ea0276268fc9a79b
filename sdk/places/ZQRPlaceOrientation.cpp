/*
 * Builds a new orientation object on each call and hands it back as a shared pointer to its
 * concrete kind; the fixed kind also takes its heading, passed on unchanged.
 */
#include "framework/ZQRPlaceOrientation.h"

#include "framework/ZQRPlaceOrientationFacing.h"
#include "framework/ZQRPlaceOrientationFixed.h"
#include "framework/ZQRPlaceOrientationFlat.h"

std::shared_ptr<ZQRPlaceOrientationFacing> ZQRPlaceOrientation::placeOrientationFacing()
{
    return std::make_shared<ZQRPlaceOrientationFacing>();
}

std::shared_ptr<ZQRPlaceOrientationFlat> ZQRPlaceOrientation::placeOrientationFlat()
{
    return std::make_shared<ZQRPlaceOrientationFlat>();
}

std::shared_ptr<ZQRPlaceOrientationFixed> ZQRPlaceOrientation::placeOrientationFixedWithHeading(float heading)
{
    return std::make_shared<ZQRPlaceOrientationFixed>(heading);
}
