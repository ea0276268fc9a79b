/*
 * Provides the definition of LayoutItem's defaulted destructor in one translation unit.
 */
#include "platform/LayoutConstraint.h"

namespace platform {

LayoutItem::~LayoutItem() = default;

} // namespace platform
