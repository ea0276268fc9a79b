#include "map/QxPlaceCallback.h"

namespace QxMapModule {

void QxPlaceCallback::onPlaceSelected(const std::string&, const QxEngine::QxPosition&) {}

} // namespace QxMapModule
