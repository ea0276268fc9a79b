/*
 * Compiles the descriptor's defaulted constructors, copy assignment and destructor in one place,
 * where the texture interface's header is included.
 */
#include "map/QxPlaceIconDescriptor.h"

#include "renderer/QxITexture.h"

namespace QxMapModule {

QxPlaceIconDescriptor::QxPlaceIconDescriptor() = default;
QxPlaceIconDescriptor::QxPlaceIconDescriptor(const QxPlaceIconDescriptor& other) = default;
QxPlaceIconDescriptor& QxPlaceIconDescriptor::operator=(const QxPlaceIconDescriptor& other) = default;
QxPlaceIconDescriptor::~QxPlaceIconDescriptor() = default;

} // namespace QxMapModule
