#pragma once

class QxArchiveManager;
class QxSpatial;
class QxSpatialTag;

// Hears of loaded units of map layers attached to the scene (listener kind 0 of the archive manager).
// Called on the main thread.
class QxILoadedSpatialListener
{
public:
    virtual ~QxILoadedSpatialListener() = default;

    // `root` is the attached unit's root, `layerTag` the layer's tag, `unit` the unit's number in its layer.
    virtual void onSpatialLoaded(unsigned kind, QxArchiveManager* manager, QxSpatial* root,
                                 const QxSpatialTag& layerTag, unsigned unit) = 0;
};
