/*
 * The descriptor owns the maker it is constructed with and deletes it when destroyed.
 */
#include "camera/QxFunctorDescriptor.h"

#include "animation/QxFunctorMaker.h"

namespace QxEngine {

QxFunctorDescriptor::QxFunctorDescriptor(QxFunctorMaker* maker) : mMaker(maker) {}

QxFunctorDescriptor::~QxFunctorDescriptor()
{
    delete mMaker;
}

} // namespace QxEngine
