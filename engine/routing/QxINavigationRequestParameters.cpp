#include "routing/QxINavigationRequestParameters.h"

#include "routing/QxINavigationCallback.h"
#include "routing/QxIRoute.h"

namespace QxNavigationModule {

// Out of line: the header only declares the callback and the route.
QxINavigationRequestParameters::QxINavigationRequestParameters() = default;
QxINavigationRequestParameters::QxINavigationRequestParameters(const QxINavigationRequestParameters& other) =
    default;
QxINavigationRequestParameters&
QxINavigationRequestParameters::operator=(const QxINavigationRequestParameters& other) = default;
QxINavigationRequestParameters::~QxINavigationRequestParameters() = default;

} // namespace QxNavigationModule
