/*
 * Writes a position to the trace, one line for each coordinate and one for the address of its
 * reference system, which tells two systems apart but says nothing of their kind.
 */
#include "foundation/QxPosition.h"

#include "foundation/QxSRS.h"
#include "foundation/QxTrace.h"

namespace QxEngine {

void QxPosition::dump(const char* label) const
{
    const std::string file = __FILE__;
    qxTrace(file, __LINE__, "%s: QxPosition", label);
    qxTrace(file, __LINE__, "%s: %lf", "  double mXOrLongitude ", mXOrLongitude);
    qxTrace(file, __LINE__, "%s: %lf", "  double mYOrLatitude ", mYOrLatitude);
    qxTrace(file, __LINE__, "%s: %lf", "  double mZOrAltitude ", mZOrAltitude);
    qxTrace(file, __LINE__, "%s: %p", "  QxEngine::QxSRS* mSRS", static_cast<const void*>(mSRS.get()));
}

} // namespace QxEngine
