#pragma once

#include "layerdata/QxDataLayout.h"

// The data layout of a library of shared objects (a layer's textures, for instance).
class QxLibraryLayout : public QxDataLayout
{
    QX_DECLARE_CLASS_TYPE(QxLibraryLayout)

public:
    QxLibraryLayout() = default;
    explicit QxLibraryLayout(unsigned count) : QxDataLayout(count) {}

    // The object as a library layout when its class is "QxLibraryLayout" or derives from it, else null.
    static QxLibraryLayout* cast(QxObject* object);
    static const QxLibraryLayout* cast(const QxObject* object);
};
