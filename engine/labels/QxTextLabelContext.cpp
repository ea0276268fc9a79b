/*
 * Keeps a label's layout by reference; being attached to a node or taken off it needs no work, so
 * both hooks are empty.
 */
#include "labels/QxTextLabelContext.h"

#include "text/QxTextLayout.h"

QxTextLabelContext::QxTextLabelContext(QxTextLayout* layout) : mLayout(layout) {}

QxTextLabelContext::~QxTextLabelContext() = default;

void QxTextLabelContext::setLayout(QxTextLayout* layout)
{
    mLayout = layout;
}

QxSpatialContext* QxTextLabelContext::clone() const
{
    return new QxTextLabelContext(mLayout.get());
}

void QxTextLabelContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxTextLabelContext::uninstall(QxSpatial*) {}
