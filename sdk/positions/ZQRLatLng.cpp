/*
 * Compares coordinates by handing mscPrecision to ZQRMath::compare, and formats them as text.
 */
#include "framework/ZQRLatLng.h"

#include "sdk/utilities/ZQRMath.h"

#include <cstdio>

bool ZQRLatLng::isEqual(const ZQRLatLng& other) const
{
    if (&other == this)
        return true;
    return ZQRMath::compare(mLatitude, other.mLatitude, mscPrecision) &&
           ZQRMath::compare(mLongitude, other.mLongitude, mscPrecision);
}

bool ZQRLatLng::isEqual(const ZQRLatLng* other) const
{
    // A null pointer equals nothing.
    return other && isEqual(*other);
}

std::string ZQRLatLng::description() const
{
    // Sized for any double: %f of 1e300 writes over 300 digits.
    const int length = std::snprintf(nullptr, 0, "{lat=%f, lng=%f}", mLatitude, mLongitude);
    // One character more than the text, because snprintf also writes a terminating zero; the
    // resize below cuts it off again.
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "{lat=%f, lng=%f}", mLatitude, mLongitude);
    text.resize(size_t(length));
    return text;
}
