/*
 * Owns the maker handed over on construction and deletes it together with the descriptor.
 */
#include "camera/QxFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"

namespace QxEngine {

QxFunctorDescriptor::QxFunctorDescriptor(QxFunctorMaker* maker) : mMaker(maker) {}

QxFunctorDescriptor::~QxFunctorDescriptor()
{
    delete mMaker;
}

} // namespace QxEngine
