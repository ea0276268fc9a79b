/*
 * Owns its builder, deleting it on destruction or replacement.
 */
#include "objects/QxLayoutDescriptor.h"

namespace QxEngine {

QxLayoutDescriptor::~QxLayoutDescriptor()
{
    delete mBuilder;
    mBuilder = nullptr;
}

void QxLayoutDescriptor::setBuilder(QxLayoutBuilder* builder)
{
    // Setting the same builder again would otherwise delete the object being kept.
    if (builder == mBuilder)
        return;
    delete mBuilder;
    mBuilder = builder;
}

} // namespace QxEngine
